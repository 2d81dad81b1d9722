// Identifier characters as Rust reads them: Unicode XID_Start and
// XID_Continue, with `_` as a start.
#pragma once

#include <cstddef>

#include "tt/str.hpp"

namespace qv {

bool is_xid_start(char32_t c);
bool is_xid_continue(char32_t c);

}  // namespace qv
