// Pieces every generator emits: the runtime's private module, impl headers,
// the Display impl around its body, format traits and the `Option` helpers.
#pragma once

#include "derive/context.hpp"
#include "derive/gen/lints.hpp"
#include "derive/model/types.hpp"
#include "derive/pass/fmt_traits.hpp"
#include "tt/base.hpp"

namespace qv {

// The marker that spells the runtime crate's private module, `__private21`,
// always at the call site.
struct Private {};
void to_tokens(Private, TokenStream& out);

// `::core::fmt::<Trait>` at the call site.
void to_tokens(Trait t, TokenStream& out);
TokenStream trait_path(Trait t);

// A span for tokens the derive writes at a user token: reported there,
// resolved as the derive's other tokens are. Paths then resolve in the
// derive's edition and `self` and generated bindings in its hygiene, wherever
// the user token was written (another edition, a macro's caller).
inline Span generated_at(Span user) { return user.resolved_at(Span::call_site()); }

// The type's name for generated code: its own location, call-site resolution.
Ident call_site_ident(const Ident& ident);

// The pieces of an impl header shared by every implementation of one item.
struct ImplHeader {
    Ident ty;                   // call_site_ident of the item's name
    TokenStream impl_generics;  // `<T: Bound>` or nothing
    TokenStream ty_generics;    // `<T>` or nothing
    ItemLints lints;            // what the item's generated code can raise
};
ImplHeader impl_header(const Context& cx, const Ident& name, const syntax::Generics& generics);

// The header pieces and facts about the item's generics that the Error and
// From implementations share.
struct ImplParts {
    ImplHeader header;
    TokenStream where_clause;  // the item's own, as written
    bool has_type_param = false;
    bool has_lifetime = false;
};
ImplParts impl_parts(const Context& cx, const Ident& name, const syntax::Generics& generics);

// `impl Display for Ty { fn fmt(&self, formatter: ...) { body } }` with the
// derive's lint attributes; `fn_attrs` go on the method. `write_body(out)`
// writes the body in place.
void open_display_impl(TokenStream& out, const ImplHeader& header, const TokenStream& where_clause,
                       const Ident& formatter, const TokenStream& fn_attrs);
template <class WriteBody>
void write_display_impl(TokenStream& out, const ImplHeader& header, const TokenStream& where_clause,
                        const Ident& formatter, const TokenStream& fn_attrs, WriteBody&& write_body) {
    open_display_impl(out, header, where_clause, formatter, fn_attrs);
    write_body(out);
    out.close();  // the method's body
    out.close();  // the impl
}

// The tokens of `T` of a type written as a path ending in `Option<T>` (of the
// type itself when it is no `Option`); `type_is_option` tells which.
TokenStream unoptional_type(const Context& cx, syntax::TypeId ty);
// `T` of a type written as a path ending in `Option<T>`, else the type.
syntax::TypeId unoptional_type_id(const Context& cx, syntax::TypeId ty);

// The tokens of a type of the item.
TokenStream type_tokens(const Context& cx, syntax::TypeId ty);

}  // namespace qv
