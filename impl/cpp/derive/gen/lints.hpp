// The lints generated code allows. An `#[allow]` goes only on an item whose
// generated code can raise the lint, so that a crate forbidding a lint builds
// with every derive whose code cannot: a `forbid` rejects an inner `#[allow]`.
#pragma once

#include <cstdint>

#include "derive/context.hpp"
#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

namespace lints {

enum : uint8_t {
    kDeprecated = 1,
    kNonSnakeCase = 2,
    // An inferred bound may repeat one the item states by a path that may
    // name another trait (`fmt::Display`, an imported `Display`).
    kRepeatedBounds = 4,
};

}  // namespace lints

// What the generated code of one item can raise, read from its input.
struct ItemLints {
    // An attribute of the item, a variant or a field names `deprecated`: a
    // deprecated item, or an item that allows uses of one, whose types and
    // members the implementations copy with the user's spans.
    bool deprecated = false;
    // A local of the display body named after a field (`__display_name`) is
    // not snake case, as for a field named `_name`.
    bool non_snake_case = false;

    // The lints of an `Error` or `From` implementation, or of the
    // backtrace assertions.
    uint8_t of_impl() const { return deprecated ? lints::kDeprecated : 0; }
    // The lints of a `Display` implementation.
    uint8_t of_display() const { return of_impl() | (non_snake_case ? lints::kNonSnakeCase : 0); }
};
ItemLints item_lints(const Context& cx);

// Whether a field named `name` gives locals named `__<word>_<name>` that the
// compiler's `non_snake_case` lint takes as snake case; a name with any
// non-ASCII character counts as not, since the lint reads Unicode case.
bool field_locals_are_snake_case(Str name);

// `#[allow(...)]` at the call site with `lints`, or nothing when there are
// none.
struct Allow {
    uint8_t lints = 0;
};
void to_tokens(const Allow& allow, TokenStream& out);

}  // namespace qv
