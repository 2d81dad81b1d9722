#include "derive/expand.hpp"

#include "derive/fallback.hpp"
#include "syntax/parse.hpp"

namespace qv {

void to_tokens(Private, TokenStream& out) { out.push_ident("__private21", Span::call_site()); }

Ident call_site_ident(const Ident& ident) {
    Ident out = ident;
    out.span = ident.span.resolved_at(Span::call_site());
    return out;
}

TokenStream derive(const Context& cx) {
    auto r = try_expand(cx);
    if (r) return std::move(r).value();
    return fallback::expand(cx, std::move(r).error());
}

Result<TokenStream> try_expand(const Context& cx) {
    QV_TRY_ASSIGN(Input input, Input::from_parser(cx));
    QV_TRY(input.validate(cx));
    if (input.strukt) return impl_struct(cx, std::move(*input.strukt));
    return impl_enum(cx, std::move(*input.enm));
}

TokenStream type_tokens(const Context& cx, uint32_t ty) {
    TokenStream out;
    syntax::range_to(cx.ts(), cx.type(ty).range, out);
    return out;
}

std::optional<uint32_t> type_parameter_of_option(const Context& cx, uint32_t ty) {
    const syntax::Type& t = cx.type(ty);
    if (t.kind != syntax::TypeKind::Path || t.path.seg_count == 0) return std::nullopt;
    const syntax::PathSegment& last = cx.item.arena.segments[t.path.seg_begin + t.path.seg_count - 1];
    const Token& id = cx.ts()[last.ident];
    if (id.raw() || cx.ts().text(last.ident) != "Option") return std::nullopt;
    if (last.args != syntax::ArgsKind::Angle || last.arg_count != 1) return std::nullopt;
    const syntax::GenericArg& a = cx.item.arena.args[last.arg_begin];
    if (a.kind != syntax::GenericArgKind::Type) return std::nullopt;
    return a.type;
}

bool type_is_option(const Context& cx, uint32_t ty) { return type_parameter_of_option(cx, ty).has_value(); }

TokenStream unoptional_type(const Context& cx, uint32_t ty) {
    auto inner = type_parameter_of_option(cx, ty);
    return type_tokens(cx, inner ? *inner : ty);
}

}  // namespace qv

namespace qv {

// The generators emit nothing until the error-trait implementation lands.
TokenStream impl_struct(const Context&, Struct) { return {}; }
TokenStream impl_enum(const Context&, Enum) { return {}; }

}  // namespace qv
