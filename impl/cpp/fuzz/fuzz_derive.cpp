// libFuzzer target: the whole engine on arbitrary input. The first byte picks
// the form: Rust source text run through the lexer, or a raw wire buffer as
// the bridge would send it. Either way the engine must answer with tokens.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "derive/expand.hpp"
#include "ffi/wire.hpp"
#include "tt/lexer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    qv::NoJoinHost host;
    if (data[0] & 1) {
        qv::DecodeResult in = qv::decode_input(rest);
        if (in.ok) (void)qv::derive_error(in.tokens, host);
    } else {
        qv::LexResult lexed = qv::lex(rest, nullptr);
        if (lexed.ok) (void)qv::derive_error(lexed.tokens, host);
    }
    return 0;
}
