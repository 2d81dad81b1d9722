// Reading the values of literal tokens.
#pragma once

#include <cstdint>

#include "tt/base.hpp"
#include "tt/str.hpp"

namespace qv {

// Literal text for a string value, escaped as a plain Rust string literal.
String string_literal(Str value);

// The value of a string literal (`"..."` or `r#"..."#`, no suffix), with
// escapes resolved; nothing for any other literal.
Opt<String> str_value(Str literal);

// An integer literal split into its digits (with radix prefix and `_`
// removed) and suffix; nothing when the text is not an integer literal.
struct IntLit {
    String digits;
    uint32_t radix = 10;
    String suffix;
};
Opt<IntLit> int_parts(Str literal);

// The value of digits in a radix, when it fits 32 bits.
Opt<uint32_t> to_u32(const IntLit& lit);

}  // namespace qv
