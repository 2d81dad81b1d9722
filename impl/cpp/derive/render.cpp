#include "derive/attr.hpp"
#include "quote/quote.hpp"

namespace qv {

// Named, so the helpers stay apart from other files in a single-unit build.
namespace render_detail {
namespace {

// The format string as one literal token at its own span.
TokenStream format_literal(const Display& d) {
    TokenStream lit;
    lit.push_literal(d.format_text, d.format_span);
    return lit;
}

// `__formatter.write_str("...")` or `::core::write!(__formatter, "..." args)`.
void write_expression(const Display& d, const Ident& formatter, TokenStream& out) {
    if (!d.needs_write_macro) {
        quote_into(out, Span::call_site(), "#formatter.write_str(#lit)",
                   {{"formatter", formatter}, {"lit", format_literal(d)}});
        return;
    }
    // The captured arguments bring their own leading comma.
    quote_into(out, Span::call_site(), "::core::write!(#formatter, #lit #args)",
               {{"formatter", formatter}, {"lit", format_literal(d)}, {"args", d.arg_tokens}});
}

}  // namespace
}  // namespace render_detail

void Display::render_into(TokenStream& out, const Ident& formatter) const {
    // A nested function that calls itself: the compiler's recursion warning
    // then lands on the format string that displays `self`.
    if (recursive_self_display)
        quote_into(out, format_span, "#[warn(unconditional_recursion)] fn #guard() { #guard() }",
                   {{"guard", Ident{recursion_guard, false, format_span}}});

    if (match_bindings.empty()) {
        render_detail::write_expression(*this, formatter, out);
        return;
    }

    TokenStream values, locals, write;
    for (const auto& [local, value] : match_bindings) {
        values.append(value);
        values.push_punct(',', false, Span::call_site());
        locals.push_ident(local);
        locals.push_punct(',', false, Span::call_site());
    }
    render_detail::write_expression(*this, formatter, write);
    quote_into(out, Span::call_site(), "match (#values) { (#locals) => #write }",
               {{"values", values}, {"locals", locals}, {"write", write}});
}

TokenStream Display::render(const Ident& formatter) const {
    TokenStream out;
    render_into(out, formatter);
    return out;
}

}  // namespace qv
