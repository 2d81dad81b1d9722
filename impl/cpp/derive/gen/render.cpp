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
void push_field_arg(const FieldArg& a, bool stand_in, TokenStream& out) {
    if (stand_in) return push_stand_in(a.at, out);
    const Span path = Span::call_site().located_at(a.at);
    switch (a.kind) {
        case BindingKind::AsDisplay:
            quote_into(out, path, "::quarvel::#private::DisplayArg(#v).display()",
                       {{"private", Private{}}, {"v", a.field}});
            return;
        case BindingKind::Value: out.push_punct('*', false, a.at); break;
        case BindingKind::Pointer:
        case BindingKind::Reference: break;
    }
    out.push_ident(a.field);
}

// The user's arguments with the fields' around them: positional ones before,
// named ones after.
TokenStream with_field_args(const FormatPlan& d, bool stand_ins) {
    TokenStream args;
    size_t i = 0;
    for (; i < d.field_args.size() && !d.field_args[i].name; ++i) {
        args.push_punct(',', false, d.field_args[i].at);
        push_field_arg(d.field_args[i], stand_ins, args);
    }
    args.append(d.arg_tokens);
    for (; i < d.field_args.size(); ++i) {
        const FieldArg& a = d.field_args[i];
        if (!a.name) throw Fail("a positional field argument after a named one");
        if (args.empty() || !args[args.size() - 1].is_punct(',')) args.push_punct(',', false, a.at);
        args.push_ident(Ident{a.name->text, a.name->raw, a.at});
        args.push_punct('=', false, a.at);
        push_field_arg(a, stand_ins, args);
    }
    return args;
}

// `__formatter.write_str("...")`.
void write_text(const FormatPlan& d, const Ident& formatter, TokenStream& out) {
    quote_into(out, Span::call_site(), "#formatter.write_str(#lit)",
               {{"formatter", formatter}, {"lit", format_literal(d)}});
}

// `::core::write!(__formatter, "..." args)`.
void write_macro(const FormatPlan& d, const Ident& formatter, const TokenStream& args, TokenStream& out) {
    quote_into(out, Span::call_site(), "::core::write!(#formatter, #lit #args)",
               {{"formatter", formatter}, {"lit", format_literal(d)}, {"args", args}});
}

// The value a binding's local is matched against.
void push_value(const FormatPlan& d, const FieldBinding& b, TokenStream& out) {
    switch (b.kind) {
        case BindingKind::AsDisplay:
            quote_into(out, d.format_span, "::quarvel::#private::DisplayArg(#v).display()",
                       {{"private", Private{}}, {"v", b.field}});
            return;
        case BindingKind::Pointer:
            quote_into(out, Span::call_site(), "::quarvel::#private::PointerArg(#v)",
                       {{"private", Private{}}, {"v", b.field}});
            return;
        case BindingKind::Reference: out.push_ident(b.field); return;
        case BindingKind::Value:
            out.push_punct('*', false, Span::call_site());
            out.push_ident(b.field);
            return;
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

    // Functions of the names of the locals `.name` gives inside expressions,
    // so that no constant of a name makes the local's pattern match it.
    for (const Ident& name : d.shadowed) quote_into(out, Span::mixed_site(), "fn #name() {}", {{"name", name}});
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

    switch (d.form) {
        case Form::Text: write_text(d, formatter, out); return;
        case Form::AsWritten: write_macro(d, formatter, with_field_args(d, false), out); return;
        case Form::UnknownTrait: write_macro(d, formatter, with_field_args(d, true), out); return;
        case Form::Rewritten: {
            TokenStream values, locals, write;
            for (const FieldBinding& b : d.bindings) {
                push_value(d, b, values);
                values.push_punct(',', false, Span::call_site());
                locals.push_ident(b.local);
                locals.push_punct(',', false, Span::call_site());
            }
            write_macro(d, formatter, d.arg_tokens, write);
            quote_into(out, Span::call_site(), "match (#values) { (#locals) => #write }",
                       {{"values", values}, {"locals", locals}, {"write", write}});
            return;
        }
    }
}

TokenStream render_display(const FormatPlan& d, const Ident& formatter) {
    TokenStream out;
    render_display(d, formatter, out);
    return out;
}

}  // namespace qv
