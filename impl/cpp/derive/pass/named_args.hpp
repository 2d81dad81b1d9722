// The names the arguments after a format string define, and their first
// positional argument.
#pragma once

#include "derive/model/unraw.hpp"
#include "syntax/cursor.hpp"
#include "tt/base.hpp"
#include "tt/tt.hpp"

namespace qv {

// What the shorthand expansion needs to know of the arguments after a format
// string.
struct FmtArguments {
    // Names of the `name = value` arguments, compared without `r#`; sorted.
    Vec<IdentUnraw> explicit_names;
    // Tokens of the first argument without `name =`; absent when there is
    // none or when only the token-level reading succeeded.
    Opt<TokenStream> first_positional;
    // How many arguments have no `name =`; absent when only the token-level
    // reading succeeded.
    Opt<uint32_t> positional_count;
};

// Reads the argument tokens (`, a, name = b, ...`) at `input` and consumes all
// of them. Never fails: an exact reading first, then a token-level one, then
// no names at all.
FmtArguments explicit_named_args(Cursor& input);

}  // namespace qv
