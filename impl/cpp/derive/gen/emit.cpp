/*
 * Writes the token pieces that the generated implementations share: paths, lint attributes, impl
 * headers and field types. `impl_header` gathers the item's name, generics and lints once, and
 * `open_display_impl` later pours them into the start of an impl, whose two open braces
 * `write_display_impl` closes after the body. Tokens the derive invents carry the call-site span,
 * while the item's name keeps its own location with call-site resolution. The functions that take
 * an `out` stream append to it, so the order of calls is the order of the generated code.
 */
#include "derive/gen/emit.hpp"

#include "quote/quote.hpp"
#include "syntax/parse.hpp"

namespace qv {

void to_tokens(Private, TokenStream& out) { out.push_ident("__private21", Span::call_site()); }

void to_tokens(const Allow& allow, TokenStream& out) {
    // With no lint set nothing is written, so templates can place `#allow` unconditionally without
    // producing an empty `#[allow()]`.
    if (!allow.lints) return;
    const Span cs = Span::call_site();
    out.push_punct('#', false, cs);
    out.open(Delim::Bracket, cs);
    out.push_ascii_ident("allow", cs);
    out.open(Delim::Paren, cs);
    bool first = true;
    // `first` is shared by all the entries and changes only when one is written, so commas fall
    // between the lints present. `kDeprecated` with `kRepeatedBounds` gives `#[allow(deprecated,
    // clippy::trait_duplication_in_bounds)]`.
    auto lint = [&](uint8_t bit, Str name) {
        if (!(allow.lints & bit)) return;
        if (!first) out.push_punct(',', false, cs);
        out.push_ascii_ident(name, cs);
        first = false;
    };
    lint(lints::kDeprecated, "deprecated");
    lint(lints::kNonSnakeCase, "non_snake_case");
    // This lint is a path of two identifiers, which the `lint` helper, writing a single one,
    // cannot spell.
    if (allow.lints & lints::kRepeatedBounds) {
        if (!first) out.push_punct(',', false, cs);
        out.push_ascii_ident("clippy", cs);
        out.push_op("::", cs);
        out.push_ascii_ident("trait_duplication_in_bounds", cs);
    }
    out.close();
    out.close();
}

// `code` and `code_` pass, while `_code`, `a__b` and `userId` fail. A name of underscores alone is
// trimmed to nothing and passes.
bool field_locals_are_snake_case(Str name) {
    // The lint trims the underscores around a name and then wants no
    // uppercase letter and no two underscores in a row: the `_` before the
    // field's name meets a leading one.
    size_t end = name.size();
    while (end > 0 && name[end - 1] == '_') --end;
    char before = '_';
    for (size_t i = 0; i < end; ++i) {
        const char c = name[i];
        // Any byte outside ASCII fails the name without a look at its case. The cost is at most an
        // `allow` that was not needed, never a warning in the user's build.
        if (static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z')) return false;
        if (c == '_' && before == '_') return false;
        before = c;
    }
    return true;
}

namespace emit_detail {
namespace {

// Only identifier tokens are compared, so the word inside a doc comment's string does not count.
bool names_deprecated(const TokenStream& ts, const Vec<syntax::Attribute>& attrs) {
    for (const syntax::Attribute& a : attrs)
        for (TokenId i = a.range.b; i < a.range.e; i = entry_after(i))
            if (ts[i].kind == Kind::Ident && ts.text(i) == "deprecated") return true;
    return false;
}

// Flags are only ever raised here, so the results of several field lists can pile up in one `out`.
void read_fields(const TokenStream& ts, const syntax::Fields& fields, ItemLints& out) {
    for (const syntax::Field& f : fields.list) {
        out.deprecated = out.deprecated || names_deprecated(ts, f.attrs);
        // The kind is tested first because tuple fields have no name to read.
        if (fields.kind == syntax::FieldsKind::Named && !field_locals_are_snake_case(ts.text(f.ident)))
            out.non_snake_case = true;
    }
}

}  // namespace
}  // namespace emit_detail

// Both the item's own fields and its variants are read without asking which kind of item it is; an
// empty list adds nothing. One deprecated field or variant sets the flag for the item as a whole.
ItemLints item_lints(const Context& cx) {
    const syntax::DeriveInput& item = cx.item;
    ItemLints out;
    out.deprecated = emit_detail::names_deprecated(cx.ts(), item.attrs);
    emit_detail::read_fields(cx.ts(), item.fields, out);
    for (const syntax::Variant& v : item.variants) {
        out.deprecated = out.deprecated || emit_detail::names_deprecated(cx.ts(), v.attrs);
        emit_detail::read_fields(cx.ts(), v.fields, out);
    }
    return out;
}

// The leading `::` starts the path at the crate names, so a user's module called `core` cannot
// capture it.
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

// Only the span is replaced; the rest of the identifier is copied as it was.
Ident call_site_ident(const Ident& ident) {
    Ident out = ident;
    out.span = generated_at(ident.span);
    return out;
}

ImplHeader impl_header(const Context& cx, const Ident& name, const syntax::Generics& generics) {
    ImplHeader h;
    h.ty = call_site_ident(name);
    h.lints = item_lints(cx);
    syntax::impl_generics_to(cx.ts(), generics, h.impl_generics);
    syntax::ty_generics_to(cx.ts(), generics, h.ty_generics);
    return h;
}

ImplParts impl_parts(const Context& cx, const Ident& name, const syntax::Generics& generics) {
    ImplParts parts;
    parts.header = impl_header(cx, name, generics);
    syntax::where_clause_to(cx.ts(), generics.where_clause, parts.where_clause);
    // A const parameter sets neither flag: `<'a, const N: usize>` has a lifetime but no type
    // parameter.
    for (const syntax::GenericParam& p : generics.params) {
        if (p.kind == syntax::ParamKind::Type) parts.has_type_param = true;
        if (p.kind == syntax::ParamKind::Lifetime) parts.has_lifetime = true;
    }
    return parts;
}

// Returns with the impl's and the method's braces both open. A caller other than
// `write_display_impl` has to write the body and then close twice.
void open_display_impl(TokenStream& out, const ImplHeader& header, const TokenStream& where_clause,
                       const Ident& formatter, const TokenStream& fn_attrs) {
    const Span cs = Span::call_site();
    quote_into(out, cs,
               "#allow\n"
               "#[automatically_derived]\n"
               "impl #impl_generics ::core::fmt::Display for #ty #ty_generics #where_clause",
               {{"allow", Allow{header.lints.of_display()}},
                {"impl_generics", header.impl_generics},
                {"ty", header.ty},
                {"ty_generics", header.ty_generics},
                {"where_clause", where_clause}});
    out.open(Delim::Brace, cs);
    // Attributes apply to the item after them, so these must stand between the impl's brace and
    // `fn`.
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

// Only one layer is removed: `Option<Option<T>>` gives `Option<T>`.
syntax::TypeId unoptional_type_id(const Context& cx, syntax::TypeId ty) {
    Opt<syntax::TypeId> inner = option_parameter(cx, ty);
    return inner ? *inner : ty;
}

TokenStream unoptional_type(const Context& cx, syntax::TypeId ty) {
    return type_tokens(cx, unoptional_type_id(cx, ty));
}

}  // namespace qv
