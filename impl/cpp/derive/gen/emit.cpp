#include "derive/gen/emit.hpp"

#include "derive/model/types.hpp"
#include "quote/quote.hpp"
#include "syntax/parse.hpp"

namespace qv {

namespace emit_detail {
namespace {

// `T` of a type written as a path ending in `Option<T>`.
Opt<syntax::TypeId> type_parameter_of_option(const Context& cx, syntax::TypeId ty) {
    const syntax::PathSegment* last = last_segment(cx, ty);
    if (!last || cx.ts()[last->ident].raw() || cx.ts().text(last->ident) != "Option") return nullopt;
    if (last->args != syntax::ArgsKind::Angle || last->angle_args.size() != 1) return nullopt;
    const syntax::GenericArg& a = cx.item.arena.args(*last)[0];
    if (a.kind != syntax::GenericArgKind::Type) return nullopt;
    return a.type;
}

}  // namespace
}  // namespace emit_detail

void to_tokens(Private, TokenStream& out) { out.push_ident("__private21", Span::call_site()); }

void to_tokens(const Allow& allow, TokenStream& out) {
    const Span cs = Span::call_site();
    out.push_punct('#', false, cs);
    out.open(Delim::Bracket, cs);
    out.push_plain_ident("allow", cs);
    out.open(Delim::Paren, cs);
    quote_into(out, cs, allow.lints.list);
    if (allow.lifetimes) quote_into(out, cs, allow.lints.with_lifetimes);
    out.close();
    out.close();
}

void to_tokens(Trait t, TokenStream& out) {
    Span s = Span::call_site();
    out.push_op("::", s);
    out.push_ident("core", s);
    out.push_op("::", s);
    out.push_ident("fmt", s);
    out.push_op("::", s);
    out.push_ident(info(t).name, s);
}

TokenStream trait_path(Trait t) {
    TokenStream out;
    to_tokens(t, out);
    return out;
}

Ident call_site_ident(const Ident& ident) {
    Ident out = ident;
    out.span = generated_at(ident.span);
    return out;
}

ImplHeader impl_header(const Context& cx, const Ident& name, const syntax::Generics& generics) {
    ImplHeader h;
    h.ty = call_site_ident(name);
    syntax::impl_generics_to(cx.ts(), generics, h.impl_generics);
    syntax::ty_generics_to(cx.ts(), generics, h.ty_generics);
    return h;
}

ImplParts impl_parts(const Context& cx, const Ident& name, const syntax::Generics& generics) {
    ImplParts parts;
    parts.header = impl_header(cx, name, generics);
    syntax::where_clause_to(cx.ts(), generics.where_clause, parts.where_clause);
    for (const syntax::GenericParam& p : generics.params) {
        if (p.kind == syntax::ParamKind::Type) parts.has_type_param = true;
        if (p.kind == syntax::ParamKind::Lifetime) parts.has_lifetime = true;
    }
    return parts;
}

void open_display_impl(TokenStream& out, const ImplHeader& header, const TokenStream& where_clause,
                       const Ident& formatter, const TokenStream& fn_attrs) {
    const Span cs = Span::call_site();
    quote_into(out, cs,
               "#allow\n"
               "#[automatically_derived]\n"
               "impl #impl_generics ::core::fmt::Display for #ty #ty_generics #where_clause",
               {{"allow", Allow{lints::kDisplayImpl}},
                {"impl_generics", header.impl_generics},
                {"ty", header.ty},
                {"ty_generics", header.ty_generics},
                {"where_clause", where_clause}});
    out.open(Delim::Brace, cs);
    out.append(fn_attrs);
    quote_into(out, cs, "fn fmt(&self, #formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result",
               {{"formatter", formatter}});
    out.open(Delim::Brace, cs);
}

TokenStream type_tokens(const Context& cx, syntax::TypeId ty) {
    TokenStream out;
    syntax::range_to(cx.ts(), cx.type(ty).range, out);
    return out;
}

bool type_is_option(const Context& cx, syntax::TypeId ty) {
    return emit_detail::type_parameter_of_option(cx, ty).has_value();
}

syntax::TypeId unoptional_type_id(const Context& cx, syntax::TypeId ty) {
    auto inner = emit_detail::type_parameter_of_option(cx, ty);
    return inner ? *inner : ty;
}

TokenStream unoptional_type(const Context& cx, syntax::TypeId ty) {
    return type_tokens(cx, unoptional_type_id(cx, ty));
}

}  // namespace qv
