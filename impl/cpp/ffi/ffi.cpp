// The C ABI entry of the engine. Nothing unwinds out of it: every failure
// becomes a compile_error! naming it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "derive/expand.hpp"
#include "ffi/wire.hpp"
#include "syntax/error.hpp"
#include "tt/host.hpp"
#include "tt/str.hpp"

namespace qv::ffi_detail {
namespace {

// Encodes without the input, so the answer holds no input references. It is called from the
// handlers in `run`, whose sibling catch clauses don't cover a throw from here; that one reaches
// `quarvel_derive`, which returns 1.
String internal_error(const String& what) {
    qv::Error e(qv::Span::call_site(), "quarvel internal error: " + what);
    return qv::encode_output(e.to_compile_error());
}

String run(const uint8_t* input, size_t len) {
    try {
        qv::DecodeResult in = qv::decode_input(Str(reinterpret_cast<const char*>(input), len));
        if (!in.ok) return internal_error(in.error);
        qv::NoJoinHost host;
        return qv::encode_output(qv::derive_error(in.tokens, host), &in.tokens);
    } catch (const std::exception& e) {
        return internal_error(e.what());
    } catch (...) {
        return internal_error("unknown failure");
    }
}

}  // namespace
}  // namespace qv::ffi_detail

// Returns 0 even when `run` answers with an error, since that too is a token buffer. On 1, `*out`
// and `*out_len` are left unwritten.
extern "C" int32_t quarvel_derive(const uint8_t* input, size_t input_len, uint8_t** out, size_t* out_len) {
    qv::String result;
    try {
        result = qv::ffi_detail::run(input, input_len);
    } catch (...) {
        return 1;  // could not even build the error answer
    }
    // `malloc(0)` may return null, which would read as a failure, so an empty answer gets one byte
    // and length 0.
    auto* buf = static_cast<uint8_t*>(std::malloc(result.size() ? result.size() : 1));
    if (!buf) return 1;
    if (!result.empty()) std::memcpy(buf, result.data(), result.size());
    *out = buf;
    *out_len = result.size();
    return 0;
}

// Pairs with the `malloc` in `quarvel_derive`, so the caller must release the buffer here and not
// with its own allocator.
extern "C" void quarvel_free(uint8_t* buf, size_t) { std::free(buf); }
