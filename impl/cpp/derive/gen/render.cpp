#include "derive/gen/render.hpp"

#include "derive/gen/emit.hpp"
#include "quote/quote.hpp"
#include "tt/fail.hpp"

namespace qv {

namespace render_detail {
namespace {

// The format string as one literal token at its own span.
TokenStream format_literal(const FormatPlan& d) {
    TokenStream lit;
    lit.push_literal(d.format_text, d.format_span);
    return lit;
}

// `&0u8` at `span`: a value every formatting trait accepts.
void push_stand_in(Span span, TokenStream& out) {
    out.push_punct('&', false, span);
    out.push_literal("0u8", span);
}

// The value of a field argument, every token at the field: a failing format
// trait is reported there, and at the placeholder that asked for it.
void push_field_arg(const FieldBinding& b, Span at, TokenStream& out) {
    if (b.kind == BindingKind::StandIn) return push_stand_in(at, out);
    const Span path = Span::call_site().located_at(at);
    if (b.kind == BindingKind::AsDisplay) {
        quote_into(out, path, "::quarvel::#private::DisplayArg(#v).display()",
                   {{"private", Private{}}, {"v", b.field}});
        return;
    }
    if (b.kind == BindingKind::Value) out.push_punct('*', false, at);
    out.push_ident(b.field);
}

// The user's arguments with the fields' around them: positional ones before,
// named ones after.
TokenStream with_field_args(const FormatPlan& d) {
    TokenStream args;
    size_t i = 0;
    for (; i < d.field_args.size() && d.field_args[i].local.text.empty(); ++i) {
        args.push_punct(',', false, d.field_arg_spans[i]);
        push_field_arg(d.field_args[i], d.field_arg_spans[i], args);
    }
    args.append(d.arg_tokens);
    for (; i < d.field_args.size(); ++i) {
        const Span at = d.field_arg_spans[i];
        if (args.empty() || !args[args.size() - 1].is_punct(',')) args.push_punct(',', false, at);
        args.push_ident(Ident{d.field_args[i].local.text, d.field_args[i].local.raw, at});
        args.push_punct('=', false, at);
        push_field_arg(d.field_args[i], at, args);
    }
    return args;
}

// `__formatter.write_str("...")` or `::core::write!(__formatter, "..." args)`.
void write_expression(const FormatPlan& d, const Ident& formatter, TokenStream& out) {
    if (!d.needs_write_macro) {
        quote_into(out, Span::call_site(), "#formatter.write_str(#lit)",
                   {{"formatter", formatter}, {"lit", format_literal(d)}});
        return;
    }
    TokenStream field_args;
    const TokenStream* args = &d.arg_tokens;
    if (!d.field_args.empty()) {
        field_args = with_field_args(d);
        args = &field_args;
    }
    quote_into(out, Span::call_site(), "::core::write!(#formatter, #lit #args)",
               {{"formatter", formatter}, {"lit", format_literal(d)}, {"args", *args}});
}

// The value a binding's local is matched against.
void push_value(const FormatPlan& d, const FieldBinding& b, TokenStream& out) {
    switch (b.kind) {
        case BindingKind::AsDisplay:
            quote_into(out, d.format_span, "::quarvel::#private::DisplayArg(#v).display()",
                       {{"private", Private{}}, {"v", b.field}});
            return;
        case BindingKind::Pointer:
            quote_into(out, Span::call_site(), "::quarvel::#private::Var(#v)",
                       {{"private", Private{}}, {"v", b.field}});
            return;
        case BindingKind::Reference: out.push_ident(b.field); return;
        case BindingKind::Value:
            out.push_punct('*', false, Span::call_site());
            out.push_ident(b.field);
            return;
        case BindingKind::StandIn: throw Fail("a stand-in argument among the bindings");
    }
}

}  // namespace
}  // namespace render_detail

void render_display(const FormatPlan& d, const Ident& formatter, TokenStream& out) {
    using namespace render_detail;
    // A nested function that calls itself: the compiler's recursion warning
    // then lands on the format string that displays `self`.
    if (d.recursive_self_display)
        quote_into(out, d.format_span, "#[warn(unconditional_recursion)] fn #guard() { #guard() }",
                   {{"guard", Ident{d.recursion_guard, false, d.format_span}}});

    // Locals of the fields' own names, for arguments and captures that name
    // them so. The string may name the field where it reads no variable: the
    // second statement reads it, so that no allow of `unused_variables` is
    // needed.
    for (const FieldBinding& a : d.aliases) {
        TokenStream value;
        push_value(d, a, value);
        quote_into(out, Span::call_site(), "let #local = #value; let _ = #local;",
                   {{"local", a.local}, {"value", value}});
    }

    if (d.bindings.empty()) {
        write_expression(d, formatter, out);
        return;
    }

    TokenStream values, locals, write;
    for (const FieldBinding& b : d.bindings) {
        push_value(d, b, values);
        values.push_punct(',', false, Span::call_site());
        locals.push_ident(b.local);
        locals.push_punct(',', false, Span::call_site());
    }
    write_expression(d, formatter, write);
    quote_into(out, Span::call_site(), "match (#values) { (#locals) => #write }",
               {{"values", values}, {"locals", locals}, {"write", write}});
}

TokenStream render_display(const FormatPlan& d, const Ident& formatter) {
    TokenStream out;
    render_display(d, formatter, out);
    return out;
}

}  // namespace qv
