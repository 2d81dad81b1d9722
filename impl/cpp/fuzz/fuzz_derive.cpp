// libFuzzer target: the whole path of a derive on arbitrary input. The first
// byte picks the form: Rust source text run through the lexer, or a raw wire
// buffer as the bridge would send it. The engine must answer any decoded
// input with tokens. Input the compiler could give then goes the way it goes
// under rustc: encoded as the bridge encodes it, derived, the answer encoded,
// and the answer checked and built by the bridge's rules (tools/bridge.hpp,
// which follows impl/src/wire.rs), which must accept it and build the very
// tokens the engine answered, through source runs and input references.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "derive/expand.hpp"
#include "ffi/wire.hpp"
#include "tools/bridge.hpp"
#include "tt/lexer.hpp"

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

void whole_path(const qv::TokenStream& tokens, const qv::Host& host) {
    qv::bridge::Input sent = qv::bridge::encode_input(tokens);
    qv::DecodeResult in = qv::decode_input(sent.bytes);
    if (!in.ok) fault("the engine refuses the bridge's input", std::string(in.error));
    qv::TokenStream out = qv::derive_error(in.tokens, host);
    qv::String answer = qv::encode_output(out, &in.tokens);
    qv::bridge::Answer built = qv::bridge::decode_answer(answer, in.tokens, sent);
    if (!built.ok) fault("the bridge refuses the answer:", built.error);
    if (!qv::bridge::same_tokens(built.tokens, out))
        fault("the answer builds other tokens than the engine's:",
              qv::bridge::dump(out) + "\n" + qv::bridge::dump(built.tokens));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    qv::NoJoinHost host;
    if (data[0] & 1) {
        qv::DecodeResult in = qv::decode_input(rest);
        if (!in.ok) return 0;
        (void)qv::derive_error(in.tokens, host);
        if (qv::bridge::compiler_could_give(in.tokens)) whole_path(in.tokens, host);
    } else {
        qv::Vec<qv::SourceRange> positions;
        qv::LexResult lexed = qv::lex(rest, &positions);
        if (lexed.ok && qv::bridge::compiler_could_give(lexed.tokens)) whole_path(lexed.tokens, host);
    }
    return 0;
}
