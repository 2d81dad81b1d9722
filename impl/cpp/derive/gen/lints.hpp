// The lints generated code allows: one list per kind of generated item, for
// the `#[allow(...)]` before it.
#pragma once

#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

// A list as it stands between the parentheses, and the lints added for an
// item with lifetime parameters.
struct Lints {
    Str list;
    Str with_lifetimes = Str();
};

namespace lints {

// The `Error` impl, the fallback's too.
inline constexpr Lints kErrorImpl{"unused_qualifications"};
// The `match self` of an enum's `source` and `provide` methods.
inline constexpr Lints kErrorMatch{"deprecated"};
// The function that holds the assertions on `#[backtrace]` fields.
inline constexpr Lints kBacktraceAssertions{"dead_code"};
// The `Display` impl, the fallback's too.
inline constexpr Lints kDisplayImpl{"unused_qualifications"};
// An impl whose inferred bound may repeat one the item states.
inline constexpr Lints kRepeatedBounds{"clippy::trait_duplication_in_bounds"};
// A struct's `fmt` method, whose pattern binds the fields.
inline constexpr Lints kStructFmt{"non_snake_case, clippy::used_underscore_binding"};
// The `let Self { .. } = self;` of a struct's display body.
inline constexpr Lints kStructPattern{"unused_variables, deprecated"};
// The `match self` of an enum's display body.
inline constexpr Lints kEnumMatch{"unused_variables, deprecated, non_snake_case, clippy::used_underscore_binding"};
// A local named like a field, for the format arguments that name it so.
inline constexpr Lints kFieldAlias{"unused_variables"};
// A `From` impl.
inline constexpr Lints kFromImpl{"deprecated, unused_qualifications,",
                                 "clippy::elidable_lifetime_names, clippy::needless_lifetimes,"};
// The `from` method.
inline constexpr Lints kFromFn{"clippy::redundant_field_names"};

}  // namespace lints

// `#[allow(...)]` at the call site with `lints`, and its lifetime lints when
// `lifetimes`.
struct Allow {
    const Lints& lints;
    bool lifetimes = false;
};
void to_tokens(const Allow& allow, TokenStream& out);

}  // namespace qv
