// The generated `::core::fmt::Display` implementations.
#pragma once

#include "tt/base.hpp"

#include "derive/model.hpp"
#include "derive/emit.hpp"

namespace qv {

// The pattern that binds every field of a list under its local name:
// `{}`, `{ code, path }` or `(_0, _1)`.
TokenStream fields_pat(const Vec<Field>& fields);

// The name `fields_pat` binds a field under: its local identifier, or `_N`
// at the member's span for a positional field.
Ident field_local(const Field& field);

// The formatter parameter of a display implementation, `__formatter` unless a
// field of the item is spelled like it.
Ident formatter_of_struct(const Vec<Field>& fields);
Ident formatter_of_enum(const Enum& input);

// `use ::quarvel::__private21::AsDisplay as _;` when `needed`, else nothing.
TokenStream use_as_display(bool needed);

// The display implementation of a struct or enum, when it gets one.
Opt<TokenStream> display_impl_struct(const Context& cx, const Struct& input, const ImplHeader& header);
Opt<TokenStream> display_impl_enum(const Context& cx, const Enum& input, const ImplHeader& header);

}  // namespace qv
