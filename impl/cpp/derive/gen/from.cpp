/*
 * Generates the `From` conversions that turn a source error into the derived type. `from_impls`
 * finds the from field of the struct or of each variant and passes it with its backtrace field to
 * `from_impl`, which wraps an impl around the braces built by `from_initializer`. Both use one
 * source identifier, so the function's parameter and the value stored in the field are the same
 * variable.
 */
#include "derive/gen/from.hpp"

#include "derive/model/roles.hpp"
#include "quote/quote.hpp"
#include "tt/lexer.hpp"

namespace qv {

namespace from_detail {
namespace {

// One `From` conversion for a struct (`variant` null) or an enum variant.
TokenStream from_impl(const Context& cx, const ImplParts& parts, const Field& from_field, const Field* backtrace,
                      const Ident* variant) {
    // The field must carry a from attribute, as it is dereferenced unchecked.
    Span span = from_field.attrs.from->span;
    TokenStream source_ty = unoptional_type(cx, from_field.ty);
    Ident source_var{"source", false, generated_at(span)};
    TokenStream body = from_initializer(cx, from_field, backtrace, source_var);
    TokenStream path;
    path.push_ident(parts.header.ty);
    if (variant) quote_into(path, Span::call_site(), "::#variant", {{"variant", *variant}});
    TokenStream function = quote("fn from(#var: #source_ty) -> Self { #path #body }",
                                 {{"var", source_var}, {"source_ty", source_ty}, {"path", path}, {"body", body}});
    TokenStream out;
    to_tokens(Allow{parts.header.lints.of_impl()}, out);
    quote_into(out, span,
               "#[automatically_derived]"
               "impl #impl_generics #from<#source_ty> for #ty #ty_generics #where_clause { #function }",
               {{"impl_generics", parts.header.impl_generics},
                {"from", quote_spanned(generated_at(span), "::core::convert::From")},
                {"source_ty", source_ty},
                {"ty", parts.header.ty},
                {"ty_generics", parts.header.ty_generics},
                {"where_clause", parts.where_clause},
                {"function", function}});
    return out;
}

}  // namespace
}  // namespace from_detail

TokenStream from_initializer(const Context& cx, const Field& from_field, const Field* backtrace_field,
                             const Ident& source_var) {
    TokenStream value = type_is_option(cx, from_field.ty)
                            ? quote("::core::option::Option::Some(#var)", {{"var", source_var}})
                            : quote("#var", {{"var", source_var}});
    // Naming the member inside braces serves tuple types as well: Rust accepts `Ty { 0: source,
    // }`.
    TokenStream fields = quote("#member: #value,", {{"member", from_field.member}, {"value", value}});
    if (backtrace_field) {
        // `From::from` takes a field of type `Backtrace` through the identity conversion, and
        // wrappers such as `Arc<Backtrace>` through theirs.
        const char* wrap =
            type_is_option(cx, backtrace_field->ty) ? "::core::option::Option::Some" : "::core::convert::From::from";
        TokenStream capture = lex_fixed(wrap);
        // The backtrace field must not be the from field: a literal that sets one member twice
        // doesn't compile.
        quote_into(fields, Span::call_site(), "#member: #capture(::quarvel::#private::Backtrace::capture()),",
                   {{"member", backtrace_field->member}, {"capture", capture}, {"private", Private{}}});
    }
    return quote("{ #fields }", {{"fields", fields}});
}

TokenStream from_impls(const Context& cx, const Struct& input, const ImplParts& parts) {
    const Field* field = from_field(input);
    if (!field) return {};
    return from_detail::from_impl(cx, parts, *field, distinct_backtrace_field(cx, input), nullptr);
}

TokenStream from_impls(const Context& cx, const Enum& input, const ImplParts& parts) {
    TokenStream out;
    // Every impl is for the same enum, so two variants need different source types, or Rust
    // rejects their `From` impls as conflicting.
    for (const Variant& v : input.variants)
        if (const Field* field = from_field(v))
            out.append(from_detail::from_impl(cx, parts, *field, distinct_backtrace_field(cx, v), &v.name));
    return out;
}

}  // namespace qv
