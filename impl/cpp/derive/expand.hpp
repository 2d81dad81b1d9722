// The road from a parsed item to the derive's output, and the generators.
#pragma once

#include <optional>

#include "derive/ast.hpp"
#include "derive/context.hpp"

namespace qv {

// The marker that spells the runtime crate's private module, `__private21`,
// always at the call site.
struct Private {};
void to_tokens(Private, TokenStream& out);

// The type's name for generated code: its own location, call-site resolution.
Ident call_site_ident(const Ident& ident);

// Never fails: errors become the fallback output.
TokenStream derive(const Context& cx);
Result<TokenStream> try_expand(const Context& cx);

TokenStream impl_struct(const Context& cx, Struct input);
TokenStream impl_enum(const Context& cx, Enum input);

// `T` of a type written as a path ending in `Option<T>`.
std::optional<uint32_t> type_parameter_of_option(const Context& cx, uint32_t ty);
bool type_is_option(const Context& cx, uint32_t ty);
TokenStream unoptional_type(const Context& cx, uint32_t ty);

// The tokens of a type of the item.
TokenStream type_tokens(const Context& cx, uint32_t ty);

}  // namespace qv
