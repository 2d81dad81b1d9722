// The arguments after a format string as the attribute is read: the field
// references in them (`.field`, `.0`, `.0.1`) rewritten.
#pragma once

#include "derive/model/unraw.hpp"
#include "syntax/cursor.hpp"
#include "syntax/error.hpp"
#include "tt/base.hpp"
#include "tt/tt.hpp"

namespace qv {

// Rewrites `.field`, `.0` and `.0.1` in format arguments to the display
// method's locals; consumes the whole input. The entries written for
// `.field` go to `field_refs`, for the display body to name after the field.
Result<TokenStream> parse_token_expr(Cursor& input, bool begin_expr, Vec<uint32_t>* field_refs = nullptr);

}  // namespace qv
