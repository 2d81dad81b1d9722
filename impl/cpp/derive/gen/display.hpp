// The generated `::core::fmt::Display` implementations.
#pragma once

#include "derive/gen/emit.hpp"
#include "derive/model/model.hpp"
#include "derive/pass/shorthand.hpp"
#include "tt/base.hpp"

namespace qv {

// The pattern that binds every field of a list under its local name but
// `unbound`: `{}`, `{ code: __self_code, .. }` or `(_0, _)`.
TokenStream fields_pat(const Vec<Field>& fields, const Field* unbound = nullptr);

// The source field of `list` where `body` does not name its binding, else
// null. The display pattern may leave it unbound: the generated `source()`
// reads it, so the compiler never reports it as a field no code reads,
// which the display's binding of every other field ensures for them.
const Field* unread_source(const FieldList& list, const TokenStream& body);

// The display implementation of a struct or enum, when it gets one; `plans`
// holds the plan of each of its `#[error("...")]`.
Opt<TokenStream> display_impl(const Context& cx, const Struct& input, const FormatPlans& plans,
                              const ImplHeader& header);
Opt<TokenStream> display_impl(const Context& cx, const Enum& input, const FormatPlans& plans, const ImplHeader& header);

}  // namespace qv
