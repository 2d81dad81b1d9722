// The arguments after a format string: rewriting the field references in
// them (`.field`, `.0`, `.0.1`) and reading which names they define.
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

// What the shorthand expansion needs to know of the arguments after a format
// string.
struct FmtArguments {
    // Names of the `name = value` arguments, compared without `r#`; sorted.
    Vec<IdentUnraw> explicit_names;
    // Tokens of the first argument without `name =`; absent when there is
    // none or when only the token-level reading succeeded.
    Opt<TokenStream> first_positional;
};

// Reads the argument tokens (`, a, name = b, ...`) at `input` and consumes all
// of them. Never fails: an exact reading first, then a token-level one, then
// no names at all.
FmtArguments explicit_named_args(Cursor& input);

}  // namespace qv
