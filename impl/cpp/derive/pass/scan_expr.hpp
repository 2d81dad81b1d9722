// Stepping over one Rust expression without building a tree: a table-driven
// state machine that finds where a format argument ends.
#pragma once

#include "syntax/cursor.hpp"
#include "syntax/error.hpp"

namespace qv {

// Advances `input` past one expression, to the `,` that ends it or to the end
// of the input. On failure `input` may have moved anywhere: scan on a copy.
Status scan_expr(Cursor& input);

}  // namespace qv
