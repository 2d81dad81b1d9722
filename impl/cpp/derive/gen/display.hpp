// The generated `::core::fmt::Display` implementations.
#pragma once

#include "derive/gen/emit.hpp"
#include "derive/model/model.hpp"
#include "derive/pass/shorthand.hpp"
#include "tt/base.hpp"

namespace qv {

// The pattern that binds every field of a list under its local name:
// `{}`, `{ code, path }` or `(_0, _1)`.
TokenStream fields_pat(const Vec<Field>& fields);

// The display implementation of a struct or enum, when it gets one; `plans`
// holds the plan of each of its `#[error("...")]`.
Opt<TokenStream> display_impl(const Context& cx, const Struct& input, const FormatPlans& plans,
                              const ImplHeader& header);
Opt<TokenStream> display_impl(const Context& cx, const Enum& input, const FormatPlans& plans, const ImplHeader& header);

}  // namespace qv
