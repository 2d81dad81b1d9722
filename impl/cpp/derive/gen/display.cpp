/*
 * Turns the model of a struct or enum into the tokens of its `Display` implementation, or gives
 * nothing when the item has no display to generate. The expression for a struct or variant is
 * rendered before the pattern that binds its fields, because the pattern depends on which names
 * the expression uses. Rendering also yields bound requests, which collect in one `InferredBounds`
 * per item, so the where clause and the lint attribute come only after the last request. The same
 * `formatter` identifier goes to the bodies and to the method's signature. A model and plans that
 * disagree raise `Fail` instead of giving broken output.
 */
#include "derive/gen/display.hpp"

#include <utility>

#include "derive/gen/bounds.hpp"
#include "derive/gen/render.hpp"
#include "derive/model/names.hpp"
#include "derive/model/roles.hpp"
#include "quote/quote.hpp"
#include "tt/fail.hpp"

namespace qv {

namespace display_detail {
namespace {

using BoundRequests = Vec<std::pair<FieldId, Trait>>;

// `valid()` is tested before `index()`, so an unset id and one past the end both throw before the
// list is read.
const Field& field_at(const Vec<Field>& fields, FieldId id) {
    if (!id.valid() || id.index() >= fields.size()) throw Fail("display bound for a field that does not exist");
    return fields[id.index()];
}

// Records the requested bounds of the fields whose type mentions a type
// parameter.
void request_bounds(const Context& cx, const Vec<Field>& fields, const BoundRequests& requests,
                    InferredBounds& bounds) {
    for (const auto& [index, trait] : requests) {
        const Field& f = field_at(fields, index);
        // A type such as `u32` has the trait or not whatever the item's parameters are, so a
        // predicate would add nothing. Asking for the same pair twice is harmless, since
        // `InferredBounds` holds each bound once per type text.
        if (f.mentions_type_param) bounds.insert(cx, f.ty, trait);
    }
}

// The clause reflects the bounds collected so far, so this must follow the last `request_bounds`.
// Null generics throw here, while `allow_repeated_bounds`, which runs earlier, merely skips them.
TokenStream where_clause(const Context& cx, const syntax::Generics* generics, const InferredBounds& bounds) {
    if (!generics) throw Fail("display implementation without generics");
    return bounds.augment_where_clause(cx, *generics);
}

// Allows clippy's `trait_duplication_in_bounds` on the impl when an inferred
// bound may repeat one the item states by a path that may name another trait.
void allow_repeated_bounds(const Context& cx, const syntax::Generics* generics, const InferredBounds& bounds,
                           TokenStream& out) {
    // Written ahead of the impl, this attribute stacks with the one `open_display_impl` writes
    // from the header's lints.
    if (generics && bounds.may_repeat_stated_bound(cx, *generics))
        quote_into(out, Span::call_site(), "#allow", {{"allow", Allow{lints::kRepeatedBounds}}});
}

// The plan of a format attribute the model holds.
const FormatPlan& plan_of(const Opt<FormatPlan>& plan) {
    if (!plan) throw Fail("display attribute without a format plan");
    return *plan;
}

// The expression of one enum arm and the display bounds it asks for.
TokenStream arm_expression(const Variant& v, const Opt<FormatPlan>& plan, const Ident& formatter,
                           BoundRequests& requests) {
    // The kinds are tried in a fixed order: a format string, then a formatter function, then
    // transparent. `requests` is filled for the first and last only.
    if (v.attrs.display) {
        const FormatPlan& d = plan_of(plan);
        requests = d.field_bounds;
        TokenStream body = render_display(d, formatter);
        // The recursion guard is an item and an alias a statement, which an
        // arm cannot start with: a block keeps them legal, and the guard's
        // warning at the format string.
        if (d.recursive_self_display || !d.aliases.empty()) return quote("{ #body }", {{"body", body}});
        return body;
    }
    // Every field is passed in order with the formatter last: two tuple fields give `path(_0, _1,
    // formatter)`, and no fields give `path(formatter)`. No bound is requested, so what the
    // function demands of a generic field must already follow from the item's own bounds.
    if (v.attrs.fmt) {
        TokenStream args;
        for (const Field& f : v.fields) {
            args.push_ident(f.binding());
            args.push_punct(',', false, Span::call_site());
        }
        return quote("#path(#args #formatter)",
                     {{"path", v.attrs.fmt->formatter_path}, {"args", args}, {"formatter", formatter}});
    }
    if (!v.attrs.transparent) throw Fail("displayed enum with a variant that has no display attribute");
    // Transparent: the binding is already a reference, since the match is on `self`.
    requests.emplace_back(FieldId(0), Trait::Display);
    return quote("::core::fmt::Display::fmt(#field, #formatter)",
                 {{"field", field_at(v.fields, FieldId(0)).binding()}, {"formatter", formatter}});
}

// `use ::quarvel::__private21::AsDisplay as _;` when `needed`, else nothing.
TokenStream use_as_display(bool needed) {
    // `as _` brings the trait's methods into scope without a name that could clash with one of the
    // user's.
    if (!needed) return {};
    return quote("use ::quarvel::#private::AsDisplay as _;", {{"private", Private{}}});
}

}  // namespace
}  // namespace display_detail

// `unbound` is compared by address, so it must point into `fields` itself; a copy of the field
// would match nothing and everything would be bound. An empty list gives `{}`, which Rust accepts
// for unit, tuple and braced shapes alike.
TokenStream fields_pat(const Vec<Field>& fields, const Field* unbound) {
    TokenStream out;
    Span cs = Span::call_site();
    bool tuple = !fields.empty() && !fields.front().member.is_named();
    out.open(tuple ? Delim::Paren : Delim::Brace, cs);
    bool first = true;
    for (const Field& f : fields) {
        // Braced fields are matched by name, so this one can be dropped and left to the `..`
        // below. In a tuple it has to keep its place as `_`, or the later bindings would shift by
        // one.
        if (&f == unbound && !tuple) continue;
        if (!first) out.push_punct(',', false, cs);
        first = false;
        if (&f == unbound) {
            out.push_ident("_", cs);
            continue;
        }
        if (!tuple) {
            to_tokens(f.member, out);
            out.push_punct(':', false, cs);
        }
        out.push_ident(f.binding());
    }
    // The first dot is joint with the second, so the compiler reads one `..`. If the unbound field
    // is the only one, no comma comes before it and the pattern is `{ .. }`.
    if (unbound && !tuple) {
        if (!first) out.push_punct(',', false, cs);
        out.push_punct('.', true, cs);
        out.push_punct('.', false, cs);
    }
    out.close();
    return out;
}

const Field* unread_source(const FieldList& list, const TokenStream& body) {
    const Field* source = source_field(list);
    if (!source) return nullptr;
    const String name = source->binding().text;
    // Only identifiers count, so the name inside a string literal is no use of the field. An
    // unrelated identifier with the same text merely keeps the field bound, which still compiles.
    for (size_t t = 0; t < body.size(); ++t)
        if (body[t].kind == Kind::Ident && body.text(token_id(t)) == Str(name)) return nullptr;
    return source;
}

Opt<TokenStream> display_impl(const Context& cx, const Struct& input, const FormatPlans& plans,
                              const ImplHeader& header) {
    display_detail::BoundRequests requests;
    TokenStream body;
    Ident formatter = formatter_of(input.fields);
    if (input.attrs.transparent) {
        const Field& only = display_detail::field_at(input.fields, FieldId(0));
        requests.emplace_back(FieldId(0), Trait::Display);
        // This form reads the field through `self` and needs no pattern, hence the `&`. Naming the
        // trait in the call keeps another `fmt` method of the field's type, such as that of
        // `Debug`, from being picked.
        quote_into(body, Span::call_site(), "::core::fmt::Display::fmt(&self.#member, #formatter)",
                   {{"member", only.member}, {"formatter", formatter}});
    } else if (input.attrs.display) {
        const FormatPlan& d = display_detail::plan_of(plans.strukt);
        requests = d.field_bounds;
        TokenStream write = render_display(d, formatter);
        body.append(display_detail::use_as_display(d.uses_as_display()));
        // The scan needs the finished tokens of `write`, although the pattern is emitted before
        // them to bring their names into scope.
        const Field* unbound = unread_source(input, write);
        // A struct whose one field is a source the string does not name binds nothing.
        if (!(unbound && input.fields.size() == 1))
            quote_into(body, Span::call_site(), "let Self #pat = self;", {{"pat", fields_pat(input.fields, unbound)}});
        body.append(write);
    } else {
        return nullopt;
    }

    InferredBounds bounds;
    display_detail::request_bounds(cx, input.fields, requests, bounds);
    TokenStream out;
    display_detail::allow_repeated_bounds(cx, input.generics, bounds, out);
    write_display_impl(out, header, display_detail::where_clause(cx, input.generics, bounds), formatter, TokenStream(),
                       [&body](TokenStream& o) { o.append(body); });
    return out;
}

Opt<TokenStream> display_impl(const Context& cx, const Enum& input, const FormatPlans& plans,
                              const ImplHeader& header) {
    // Past this point each variant must yield an arm; one without any display attribute makes
    // `arm_expression` throw.
    if (!has_display(input)) return nullopt;

    bool needs_as_display = false;
    InferredBounds bounds;
    TokenStream arms;
    Ident formatter = formatter_of(input);
    // Plans are matched to variants by position alone, so differing lengths would pair them
    // wrongly or read past the end.
    if (plans.variants.size() != input.variants.size()) throw Fail("format plans for another enum");
    for (size_t i = 0; i < input.variants.size(); ++i) {
        const Variant& v = input.variants[i];
        const Opt<FormatPlan>& plan = plans.variants[i];
        // One import ahead of the `match` serves all the arms, so a single variant that needs it
        // is enough.
        if (v.attrs.display && display_detail::plan_of(plan).uses_as_display()) needs_as_display = true;
        display_detail::BoundRequests requests;
        TokenStream expr = display_detail::arm_expression(v, plan, formatter, requests);
        // `bounds` is shared by the variants: `A(T)` and `B(T)`, both shown with `{}`, ask for `T:
        // Display` twice and get one predicate.
        display_detail::request_bounds(cx, v.fields, requests, bounds);
        quote_into(arms, Span::call_site(), "#ty::#variant #pat => #expr,",
                   {{"ty", header.ty},
                    {"variant", v.name},
                    {"pat", fields_pat(v.fields, unread_source(v, expr))},
                    {"expr", expr}});
    }

    TokenStream deref;
    // A `match` with no arms compiles only on a type without values. A reference does not count as
    // one even when its enum is empty, so the generated code must be `match *self {}`. With
    // variants, matching on `self` makes the bindings references.
    if (input.variants.empty()) deref.push_punct('*', false, Span::call_site());
    TokenStream out;
    display_detail::allow_repeated_bounds(cx, input.generics, bounds, out);
    write_display_impl(out, header, display_detail::where_clause(cx, input.generics, bounds), formatter, TokenStream(),
                       [&](TokenStream& o) {
                           quote_into(o, Span::call_site(),
                                      "#use_as_display\n"
                                      "match #deref self { #arms }\n",
                                      {{"use_as_display", display_detail::use_as_display(needs_as_display)},
                                       {"deref", deref},
                                       {"arms", arms}});
                       });
    return out;
}

}  // namespace qv
