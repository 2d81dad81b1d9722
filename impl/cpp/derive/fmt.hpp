// Format strings: the explicit arguments of a format attribute and the text
// helpers of the shorthand expansion (`Display::expand_shorthand`).
#pragma once

#include <string_view>

#include "tt/base.hpp"

#include "derive/unraw.hpp"
#include "syntax/cursor.hpp"
#include "syntax/error.hpp"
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
};

// Reads the argument tokens (`, a, name = b, ...`) at `input` and consumes all
// of them. Never fails: an exact reading first, then a token-level one, then
// no names at all.
FmtArguments explicit_named_args(Cursor& input);
// One argument at a time, stepping over each value as an expression.
Result<FmtArguments> try_explicit_named_args(Cursor& input);
// `, name =` sequences at the top level, every other token tree skipped.
Result<FmtArguments> fallback_explicit_named_args(Cursor& input);

// The token trees from `begin` up to `end`, two positions in one stream.
TokenStream between(const Cursor& begin, const Cursor& end);

// Whether the parser models the full expression grammar.
bool is_parser_full();

// Remove and return the longest leading run of identifier characters
// (take_ident: XID_Continue, which the caller has checked starts with an
// XID_Start or `_`), or of ASCII digits (take_int).
std::string_view take_ident(std::string_view& read);
std::string_view take_int(std::string_view& read);

}  // namespace qv
