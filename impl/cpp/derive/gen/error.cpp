#include "derive/gen/error.hpp"

#include "derive/gen/bounds.hpp"
#include "derive/model/roles.hpp"
#include "derive/model/types.hpp"
#include "quote/quote.hpp"
#include "tt/fail.hpp"

namespace qv {

namespace error_detail {
namespace {

// The single field of a transparent struct or variant; validation has made
// sure it exists.
const Field& transparent_field(const Vec<Field>& fields) {
    if (fields.empty()) throw Fail("transparent item without a field passed validation");
    return fields.front();
}

Ident call_site(Str text) { return Ident{String(text), false, Span::call_site()}; }

// A transparent field whose type mentions a type parameter must itself be an error.
void insert_transparent_bound(const Context& cx, InferredBounds& bounds, const Field& field) {
    if (!field.mentions_type_param) return;
    bounds.insert_error(cx, field.ty, false);
}

// A generic source must be an error that can be returned as `dyn Error + 'static`.
void insert_source_bound(const Context& cx, InferredBounds& bounds, const Field& field) {
    if (!field.mentions_type_param) return;
    bounds.insert_error(cx, unoptional_type_id(cx, field.ty), true);
}

// `Self: Debug + Display`, which the error trait requires, for generic items.
void insert_self_bounds(const ImplParts& parts, InferredBounds& bounds) {
    if (!parts.has_type_param) return;
    TokenStream self_ty;
    self_ty.push_ident("Self", Span::call_site());
    bounds.insert(self_ty, bound_of(Trait::Debug));
    bounds.insert(self_ty, bound_of(Trait::Display));
}

// The `source` method around its body.
TokenStream source_method(const TokenStream& body) {
    return quote(
        "fn source(&self) -> ::core::option::Option<&(dyn ::quarvel::#private::Error + 'static)> {"
        "    #body"
        "}",
        {{"private", Private{}}, {"body", body}});
}

// The levels past the field that the runtime's `source_levels` gets beyond
// the written pointers, for those the derive cannot see: a type alias of
// `Box<dyn Error>` behind two more.
constexpr size_t kUnseenPointers = 3;
// At most this many written pointers get levels of their own: each level is
// a step of the compiler's auto-dereferencing, which its recursion limit
// (128 by default) bounds.
constexpr size_t kMaxWrittenPointers = 60;
// The written pointers the runtime's `SourceArg` covers with unseen ones
// to spare: it looks through up to three dereferences, and its types cost
// the compiler less than those of `source_levels`.
constexpr size_t kSourceArgPointers = 1;

// The layers of `ty` a source may be found behind, as written: references and
// path types with one type argument (`Box<T>`, `Arc<T>`, `Cow<'a, T>`),
// through parentheses and invisible groups. A layer that is no pointer only
// costs a level whose bound fails.
size_t written_pointers(const Context& cx, syntax::TypeId ty) {
    size_t n = 0;
    while (n < kMaxWrittenPointers) {
        const syntax::Type& t = cx.type(cx.ungrouped(ty));
        if (t.kind == syntax::TypeKind::Paren) {
            ty = t.elem;
            continue;
        }
        if (t.kind == syntax::TypeKind::Reference) {
            ty = t.elem;
        } else if (const syntax::PathSegment* last = last_segment(cx, ty);
                   last && last->args == syntax::ArgsKind::Angle) {
            Opt<syntax::TypeId> only;
            for (const syntax::GenericArg& a : cx.item.arena.args(*last)) {
                if (a.kind == syntax::GenericArgKind::Lifetime) continue;
                if (a.kind != syntax::GenericArgKind::Type || only) return n;
                only = a.type;
            }
            if (!only) return n;
            ty = *only;
        } else {
            return n;
        }
        ++n;
    }
    return n;
}

// The pointers written in the type of a source or transparent field (inside
// the `Option` of an optional source).
size_t source_pointers(const Context& cx, const Field& field, bool optional) {
    size_t written = written_pointers(cx, field.ty);
    if (optional && written) --written;
    return written;
}

// The runtime's view of the source field `reference` points to, as
// `&dyn Error`: `SourceArg { field: <reference> }`, or for a type that shows
// more pointers, `source_levels::<L, _>(<reference>)`, where `L` counts the
// levels after the field itself in nested tuples (`((),)` is one). The view's
// tokens are at `span`, resolving at the call site.
TokenStream source_view(Span span, const TokenStream& reference, size_t pointers) {
    if (pointers <= kSourceArgPointers)
        return quote_spanned(span, "::quarvel::#private::SourceArg { field: #reference }",
                             {{"private", Private{}}, {"reference", reference}});
    const size_t levels = pointers + kUnseenPointers;
    String text;
    for (size_t i = 0; i < levels; ++i) text.append("(");
    text.append("()");
    for (size_t i = 0; i < levels; ++i) text.append(",)");
    return quote_spanned(
        span, "::quarvel::#private::source_levels::<#levels, _>(#reference)",
        {{"private", Private{}}, {"levels", quote_spanned(span, Str(text))}, {"reference", reference}});
}

// `(<the runtime's view of <reference>>).__quarvel_source()`: the field
// `reference` points to as `&(dyn Error + 'static)`, or, when it is no error,
// as itself, whose coercion to `&dyn Error` the compiler then reports at
// `span` (the parentheses, at `span` too, make the whole expression the
// user's). `__quarvel_transparent` instead views a transparent field, which
// may borrow, as `&dyn Error` of its own lifetime. The methods' names are
// ones no user writes: a user's method of the same name in scope would be
// found before a level whose bound fails.
TokenStream as_source(Span span, const TokenStream& reference, size_t pointers, bool transparent = false) {
    return quote_spanned(span, transparent ? "(#view).__quarvel_transparent()" : "(#view).__quarvel_source()",
                         {{"view", source_view(generated_at(span), reference, pointers)}});
}

// `::quarvel::__private21::transparent_source(<the field as a source>)` at
// the span of the transparent attribute, so a transparent error reports its
// inner error's source.
TokenStream transparent_forward(Span span, const TokenStream& reference, size_t pointers) {
    TokenStream path =
        quote_spanned(generated_at(span), "::quarvel::#private::transparent_source", {{"private", Private{}}});
    return quote_spanned(span, "#path(#value)",
                         {{"path", path}, {"value", as_source(span, reference, pointers, true)}});
}

// `self` at a user token, resolved as the method's own `self` is.
TokenStream self_at(Span span) {
    TokenStream out;
    out.push_ident("self", generated_at(span));
    return out;
}

// `::core::option::Option::as_ref(<access>)?` for an `Option` source, at
// the member's span: a path, so that no method of a user's trait is found
// instead. `access` is a reference to the `Option`.
TokenStream option_unwrap(const Field& field, const TokenStream& access) {
    Span span = field.member.span();
    TokenStream path = quote_spanned(generated_at(span), "::core::option::Option::as_ref");
    return quote_spanned(span, "#path(#access)?", {{"path", path}, {"access", access}});
}

TokenStream struct_source_method(const Context& cx, const Struct& input, InferredBounds& bounds) {
    TokenStream body;
    if (input.attrs.transparent) {
        const Field& only = transparent_field(input.fields);
        insert_transparent_bound(cx, bounds, only);
        Span span = input.attrs.transparent->span;
        body = transparent_forward(
            span, quote_spanned(span, "&#this.#member", {{"this", self_at(span)}, {"member", only.member}}),
            source_pointers(cx, only, false));
    } else if (const Field* source = source_field(input)) {
        insert_source_bound(cx, bounds, *source);
        Span span = source_span(*source);
        TokenStream access =
            quote_spanned(span, "&#this.#member", {{"this", self_at(span)}, {"member", source->member}});
        const bool optional = type_is_option(cx, source->ty);
        if (optional) access = option_unwrap(*source, access);
        body = quote("::core::option::Option::Some(#source)",
                     {{"source", as_source(span, access, source_pointers(cx, *source, optional))}});
    } else {
        return {};
    }
    return source_method(body);
}

TokenStream enum_source_method(const Context& cx, const Enum& input, const Ident& ty, InferredBounds& bounds) {
    TokenStream arms;
    bool sourceless = false;
    for (const Variant& v : input.variants) {
        if (v.attrs.transparent) {
            const Field& only = transparent_field(v.fields);
            insert_transparent_bound(cx, bounds, only);
            Span span = v.attrs.transparent->span;
            Ident binding{"transparent", false, generated_at(span)};
            TokenStream forward =
                transparent_forward(span, quote("#binding", {{"binding", binding}}), source_pointers(cx, only, false));
            quote_into(arms, Span::call_site(), "#ty::#variant {#member: transparent} => #forward,",
                       {{"ty", ty}, {"variant", v.name}, {"member", only.member}, {"forward", forward}});
        } else if (const Field* source = source_field(v)) {
            insert_source_bound(cx, bounds, *source);
            const bool optional = type_is_option(cx, source->ty);
            TokenStream access = quote("source");
            if (optional) access = option_unwrap(*source, access);
            quote_into(arms, Span::call_site(),
                       "#ty::#variant {#member: source, ..} => ::core::option::Option::Some(#source),",
                       {{"ty", ty},
                        {"variant", v.name},
                        {"member", source->member},
                        {"source", as_source(source_span(*source), access, source_pointers(cx, *source, optional))}});
        } else {
            sourceless = true;
        }
    }
    // One arm for every variant without a source, as a hand-written match has.
    if (sourceless) quote_into(arms, Span::call_site(), "_ => ::core::option::Option::None,");
    return source_method(quote("match self { #arms }", {{"arms", arms}}));
}

// Offers the backtrace a field holds; `value` is a reference to the field.
// The runtime reads it only when the field's type is one of its backtrace
// types: a field found by a type named `Backtrace` that is none offers
// nothing, as on a compiler without the request API, and a `#[backtrace]`
// field of such a type is reported by the assertions alone.
void push_own_backtrace(const TokenStream& value, const Ident& request, TokenStream& out) {
    quote_into(out, Span::call_site(),
               "::quarvel::#private::provide_backtrace(#request, "
               "::quarvel::#private::BacktraceArg::new(#value).__quarvel_backtrace());",
               {{"value", value}, {"request", request}, {"private", Private{}}});
}

// Hands the request to the source first. `value` is the source for the direct
// form and a reference to its `Option` for the optional form.
void push_forward(const Context& cx, const Field& source, Span span, const TokenStream& value, const Ident& request,
                  TokenStream& out) {
    if (type_is_option(cx, source.ty)) {
        Ident binding{"source", false, generated_at(span)};
        quote_into(out, span, "if let #some(#binding) = #value { #binding.quarvel_provide(#request); }",
                   {{"some", quote_spanned(generated_at(span), "::core::option::Option::Some")},
                    {"binding", binding},
                    {"value", value},
                    {"request", request}});
    } else {
        quote_into(out, span, "#value.quarvel_provide(#request);", {{"value", value}, {"request", request}});
    }
}

void push_provide_import(TokenStream& out) {
    quote_into(out, Span::call_site(), "use ::quarvel::#private::QuarvelProvide as _;", {{"private", Private{}}});
}

// The request API is unstable, so the method goes through the runtime's
// `provide!`, which writes it where the compiler offers that API, without a
// feature in the user's crate, and drops it elsewhere: a backtrace field then
// still builds on a stable compiler. `self` and the request's name are
// handed over with the body, which must see them as the derive's own.
TokenStream provide_method(const Ident& request, const TokenStream& body) {
    return quote("::quarvel::#private::provide! { self #request { #body } }",
                 {{"request", request}, {"body", body}, {"private", Private{}}});
}

TokenStream struct_provide_method(const Context& cx, const Struct& input, const Field& backtrace) {
    Ident request = call_site("request");
    TokenStream body;
    TokenStream own = quote("&self.#bt", {{"bt", backtrace.member}});
    if (const Field* source = source_field(input)) {
        push_provide_import(body);
        Span span = source->member.span();
        const char* value = type_is_option(cx, source->ty) ? "&#this.#src" : "#this.#src";
        push_forward(cx, *source, span, quote_spanned(span, value, {{"this", self_at(span)}, {"src", source->member}}),
                     request, body);
        if (!(source->member == backtrace.member)) push_own_backtrace(own, request, body);
    } else {
        push_own_backtrace(own, request, body);
    }
    return provide_method(request, body);
}

void push_variant_provide_arm(const Context& cx, const Variant& v, const Ident& ty, const Ident& request,
                              TokenStream& arms) {
    const Field* backtrace = backtrace_field(cx, v);
    if (!backtrace) {
        quote_into(arms, Span::call_site(), "#ty::#variant {..} => {}", {{"ty", ty}, {"variant", v.name}});
        return;
    }
    const Field* source = source_field(v);
    TokenStream source_binding = quote("source"), backtrace_binding = quote("backtrace");
    TokenStream block;
    // A field found as both the backtrace (by its type) and the source is bound
    // once, as the source: a pattern cannot bind one field twice.
    if (source && !backtrace->attrs.backtrace && !(source->member == backtrace->member)) {
        push_provide_import(block);
        push_forward(cx, *source, source->member.span(), source_binding, request, block);
        push_own_backtrace(backtrace_binding, request, block);
        quote_into(
            arms, Span::call_site(), "#ty::#variant {#bt: backtrace, #src: source, ..} => { #block }",
            {{"ty", ty}, {"variant", v.name}, {"bt", backtrace->member}, {"src", source->member}, {"block", block}});
    } else if (source && source->member == backtrace->member) {
        push_provide_import(block);
        push_forward(cx, *source, backtrace->member.span(), source_binding, request, block);
        quote_into(arms, Span::call_site(), "#ty::#variant {#bt: source, ..} => { #block }",
                   {{"ty", ty}, {"variant", v.name}, {"bt", backtrace->member}, {"block", block}});
    } else {
        push_own_backtrace(backtrace_binding, request, block);
        quote_into(arms, Span::call_site(), "#ty::#variant {#bt: backtrace, ..} => { #block }",
                   {{"ty", ty}, {"variant", v.name}, {"bt", backtrace->member}, {"block", block}});
    }
}

TokenStream enum_provide_method(const Context& cx, const Enum& input, const Ident& ty) {
    Ident request = call_site("request");
    TokenStream arms;
    for (const Variant& v : input.variants) push_variant_provide_arm(cx, v, ty, request, arms);
    return provide_method(request, quote("match self { #arms }", {{"arms", arms}}));
}

// Asserts that the type of every `#[backtrace]` field that offers its own
// backtrace holds one, on every compiler: without the request API no
// `provide` method uses the field. The assertions sit in a method of a trait
// of their own, implemented for the item as the item's generics and where
// clause state them, so they may name what the field types name (`Self` too)
// and declare only what the item does; the compiler reports a wrong type at
// the field's type. Nothing when no field asks for it.
TokenStream backtrace_assertions(const Context& cx, const ImplParts& parts, const Vec<const Field*>& fields) {
    if (fields.empty()) return {};
    TokenStream calls;
    for (const Field* f : fields)
        quote_into(calls, Span::call_site(), "<#ty as ::quarvel::#private::BacktraceField>::assert_field();",
                   {{"private", Private{}}, {"ty", type_tokens(cx, f->ty)}});
    return quote(
        "#allow "
        "const _: () = {"
        "    trait __BacktraceFields { fn backtrace_fields(); }"
        "    impl #impl_generics __BacktraceFields for #ty #ty_generics #where_clause {"
        "        fn backtrace_fields() { #calls }"
        "    }"
        "};",
        {{"allow", Allow{parts.header.lints.of_impl()}},
         {"impl_generics", parts.header.impl_generics},
         {"ty", parts.header.ty},
         {"ty_generics", parts.header.ty_generics},
         {"where_clause", parts.where_clause},
         {"calls", calls}});
}

// The lints the `Error` impl allows: an inferred bound may repeat one the
// item states by a path that may name another trait.
uint8_t impl_lints(const Context& cx, const ImplParts& parts, const syntax::Generics& generics,
                   const InferredBounds& bounds) {
    const bool repeats = bounds.may_repeat_stated_bound(cx, generics);
    return static_cast<uint8_t>(parts.header.lints.of_impl() | (repeats ? lints::kRepeatedBounds : 0));
}

TokenStream error_impl_of(const ImplParts& parts, uint8_t lints, const TokenStream& where_clause,
                          const TokenStream& source, const TokenStream& provide) {
    return quote(
        "#allow "
        "#[automatically_derived]"
        "impl #impl_generics ::quarvel::#private::Error for #ty #ty_generics #where_clause { #source #provide }",
        {{"allow", Allow{lints}},
         {"impl_generics", parts.header.impl_generics},
         {"private", Private{}},
         {"ty", parts.header.ty},
         {"ty_generics", parts.header.ty_generics},
         {"where_clause", where_clause},
         {"source", source},
         {"provide", provide}});
}

}  // namespace
}  // namespace error_detail

TokenStream error_impl(const Context& cx, const Struct& input, const ImplParts& parts) {
    using namespace error_detail;
    InferredBounds bounds;
    TokenStream source = struct_source_method(cx, input, bounds);
    TokenStream provide;
    if (const Field* backtrace = backtrace_field(cx, input)) provide = struct_provide_method(cx, input, *backtrace);
    insert_self_bounds(parts, bounds);
    return error_impl_of(parts, impl_lints(cx, parts, *input.generics, bounds),
                         bounds.augment_where_clause(cx, *input.generics), source, provide);
}

TokenStream error_impl(const Context& cx, const Enum& input, const ImplParts& parts) {
    using namespace error_detail;
    InferredBounds bounds;
    TokenStream source;
    if (has_source(input)) source = enum_source_method(cx, input, parts.header.ty, bounds);
    TokenStream provide;
    if (has_backtrace(cx, input)) provide = enum_provide_method(cx, input, parts.header.ty);
    insert_self_bounds(parts, bounds);
    return error_impl_of(parts, impl_lints(cx, parts, *input.generics, bounds),
                         bounds.augment_where_clause(cx, *input.generics), source, provide);
}

TokenStream backtrace_assertions(const Context& cx, const Struct& input, const ImplParts& parts) {
    Vec<const Field*> asserted;
    if (const Field* f = asserted_backtrace_field(cx, input)) asserted.push_back(f);
    return error_detail::backtrace_assertions(cx, parts, asserted);
}

TokenStream backtrace_assertions(const Context& cx, const Enum& input, const ImplParts& parts) {
    Vec<const Field*> asserted;
    for (const Variant& v : input.variants)
        if (const Field* f = asserted_backtrace_field(cx, v)) asserted.push_back(f);
    return error_detail::backtrace_assertions(cx, parts, asserted);
}

}  // namespace qv
