/*
 * Builds what the derive emits for an item it can't expand: the compile error, then `Error` and
 * `Display` implementations, so that code using the type through these traits doesn't add
 * missing-trait errors.
 */
#include "derive/gen/fallback.hpp"

#include "derive/gen/emit.hpp"
#include "derive/model/names.hpp"
#include "quote/quote.hpp"
#include "syntax/parse.hpp"

namespace qv {

TokenStream fallback_expansion(const Context& cx, Error error) {
    const syntax::DeriveInput& item = cx.item;
    const syntax::Generics& g = item.generics;
    ImplHeader h = impl_header(cx, cx.ts().ident(item.ident), g);
    TokenStream where_clause, predicates;
    syntax::where_clause_to(cx.ts(), g.where_clause, where_clause);
    if (g.where_clause.present && !g.where_clause.predicates.empty()) {
        syntax::range_to(cx.ts(), g.where_clause.range, predicates);
        // The template puts its `Debug` predicate straight after these, so `T: Clone` needs a
        // comma added while `T: Clone,` brings its own.
        if (!g.where_clause.trailing_comma) predicates.push_punct(',', false, Span::call_site());
    }

    TokenStream out = error.to_compile_error();
    quote_into(out, Span::call_site(),
               "#allow\n"
               "#[automatically_derived]\n"
               "impl #impl_generics ::quarvel::#private::Error for #ty #ty_generics\n"
               "where #predicates for<'workaround> #ty #ty_generics: ::core::fmt::Debug,\n"
               "{}\n",
               {{"allow", Allow{h.lints.of_impl()}},
                {"impl_generics", h.impl_generics},
                {"private", Private{}},
                {"ty", h.ty},
                {"ty_generics", h.ty_generics},
                {"predicates", predicates}});
    Ident formatter = formatter_of();
    // `Display` is handed the item's own where clause, without the added `Debug` predicate.
    // `unreachable!()` diverges, so it fits the method's return type.
    write_display_impl(out, h, where_clause, formatter, TokenStream(),
                       [](TokenStream& o) { quote_into(o, Span::call_site(), "::core::unreachable!()"); });
    return out;
}

}  // namespace qv
