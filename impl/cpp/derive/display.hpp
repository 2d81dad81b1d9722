// The generated `::core::fmt::Display` implementations.
#pragma once

#include <optional>

#include "derive/ast.hpp"

namespace qv {

// The pieces of an impl header shared by every implementation of one item.
struct ImplHeader {
    Ident ty;                   // call_site_ident of the item's name
    TokenStream impl_generics;  // `<T: Bound>` or nothing
    TokenStream ty_generics;    // `<T>` or nothing
};

// The display implementation of a struct or enum, when it gets one.
std::optional<TokenStream> display_impl_struct(const Context& cx, const Struct& input, const ImplHeader& header);
std::optional<TokenStream> display_impl_enum(const Context& cx, const Enum& input, const ImplHeader& header);

}  // namespace qv
