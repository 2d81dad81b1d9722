// Identifier characters as Rust reads them: Unicode XID_Start and
// XID_Continue, with `_` as a start.
#pragma once

#include <cstddef>

#include "tt/str.hpp"

namespace qv {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

// The code point at the start of `s` and its length in bytes; a malformed
// sequence reads as one byte of U+FFFD, which is no identifier character.
struct CodePoint {
    char32_t value;
    size_t length;
};
CodePoint first_code_point(Str s);

}  // namespace qv
