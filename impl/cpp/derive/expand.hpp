// The road from a parsed item to the derive's output, and the generators.
#pragma once

#include "tt/base.hpp"

#include "derive/ast.hpp"
#include "derive/context.hpp"

namespace qv {

// The marker that spells the runtime crate's private module, `__private21`,
// always at the call site.
struct Private {};
void to_tokens(Private, TokenStream& out);

// The type's name for generated code: its own location, call-site resolution.
Ident call_site_ident(const Ident& ident);

// The pieces of an impl header shared by every implementation of one item.
struct ImplHeader {
    Ident ty;                   // call_site_ident of the item's name
    TokenStream impl_generics;  // `<T: Bound>` or nothing
    TokenStream ty_generics;    // `<T>` or nothing
};
ImplHeader impl_header(const Context& cx, const Ident& name, const syntax::Generics& generics);

// Never fails: errors become the fallback output.
TokenStream derive(const Context& cx);
Result<TokenStream> try_expand(const Context& cx);

TokenStream impl_struct(const Context& cx, Struct input);
TokenStream impl_enum(const Context& cx, Enum input);

// `T` of a type written as a path ending in `Option<T>`.
Opt<syntax::TypeId> type_parameter_of_option(const Context& cx, syntax::TypeId ty);
bool type_is_option(const Context& cx, syntax::TypeId ty);
TokenStream unoptional_type(const Context& cx, syntax::TypeId ty);

// The tokens of a type of the item.
TokenStream type_tokens(const Context& cx, syntax::TypeId ty);

// The braced initializer of a `From` conversion: the from field set to
// `source_var` (wrapped in `Some` for an `Option` field) and, when given, the
// backtrace field set to a freshly captured backtrace.
TokenStream from_initializer(const Context& cx, const Field& from_field, const Field* backtrace_field,
                             const Ident& source_var);

}  // namespace qv
