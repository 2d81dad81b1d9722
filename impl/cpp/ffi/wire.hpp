// The wire format between the Rust bridge and the engine.
//
// The records' tags, the delimiter codes and the first input handle are
// numbered in ffi/wire.def, their one home; the records are named here as
// there.
//
// Input, one record per token, groups depth-first as open/close pairs; all
// integers little-endian; spans are u32 handles (see Span):
//   Ident      u32 span, u32 len, text (without r#)
//   RawIdent   u32 span, u32 len, text (without r#)
//   Punct      u8 char, u8 joint, u32 span
//   Literal    u32 span, u32 len, text
//   Open       u8 delimiter code, u32 whole, u32 open, u32 close
//   Close
// Output: the same, except that every span is a pair u32 location, u32
// resolution, and Open carries the delimiter and one span pair; and two
// more records:
//   Input      u32 span: the input token (ident, punct or literal) of that
//              span handle, repeated unchanged
//   Source     u32 len, text: token trees that all carry the call-site span,
//              as source text; the bridge parses it in one step
#pragma once

#include <cstddef>
#include <cstdint>

#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

struct DecodeResult {
    bool ok = false;
    TokenStream tokens;
    String error;
};

DecodeResult decode_input(Str bytes);
// Encodes the engine's answer. With `input` (the decoded input), tokens that
// repeat an input token unchanged go back as references to it.
String encode_output(const TokenStream& ts, const TokenStream* input = nullptr);
// The same, writing into a first buffer of `capacity` bytes, which grows as
// the answer needs; the overload above passes an estimate.
String encode_output(const TokenStream& ts, const TokenStream* input, size_t capacity);
// The inverse of encode_output, for tests; `input` resolves references.
DecodeResult decode_output(Str bytes, const TokenStream* input = nullptr);

}  // namespace qv
