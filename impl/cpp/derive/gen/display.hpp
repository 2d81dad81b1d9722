// The generated `::core::fmt::Display` implementations.
#pragma once

#include "derive/gen/emit.hpp"
#include "derive/model/model.hpp"
#include "tt/base.hpp"

namespace qv {

// The pattern that binds every field of a list under its local name:
// `{}`, `{ code, path }` or `(_0, _1)`.
TokenStream fields_pat(const Vec<Field>& fields);

// The display implementation of a struct or enum, when it gets one.
Opt<TokenStream> display_impl_struct(const Context& cx, const Struct& input, const ImplHeader& header);
Opt<TokenStream> display_impl_enum(const Context& cx, const Enum& input, const ImplHeader& header);

}  // namespace qv
