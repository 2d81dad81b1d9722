#include "derive/gen/bounds.hpp"

#include "derive/gen/emit.hpp"
#include "quote/quote.hpp"
#include "syntax/parse.hpp"

namespace qv {

namespace bounds_detail {
namespace {

// Whether the parsed reference type `t` is `&mut`.
bool is_mut_reference(const Context& cx, const syntax::Type& t) {
    const TokenStream& ts = cx.ts();
    TokenId at(t.lifetime.valid() ? t.lifetime.index() + 1 : t.range.b.index() + 1);
    return at < t.range.e && ts[at].kind == Kind::Ident && !ts[at].raw() && ts.text(at) == "mut";
}

// `ty` through references (shared ones only unless `through_mut`) and the
// invisible groups around and between them; whether there was a reference.
bool narrow_to_referent(const Context& cx, syntax::TypeId& ty, bool through_mut) {
    bool reference = false;
    syntax::TypeId t = cx.ungrouped(ty);
    while (cx.type(t).kind == syntax::TypeKind::Reference && (through_mut || !is_mut_reference(cx, cx.type(t)))) {
        t = cx.ungrouped(cx.type(t).elem);
        reference = true;
    }
    if (reference) ty = t;
    return reference;
}

// The segments of a bound written as a plain path in [b, e) of `ts` (`fmt::Display`,
// `::core::fmt::Debug`), and whether it starts with `::`; nullopt for any
// other bound (`?Sized`, a lifetime, `Fn(u8)`, a path with arguments).
struct BoundPath {
    bool leading_colon = false;
    Vec<Str> segments;
};

bool is_path_sep(const TokenStream& ts, TokenId i, TokenId e) {
    return entry_after(i) < e && ts[i].is_punct(':') && ts[i].joint() && ts[entry_after(i)].is_punct(':');
}

Opt<BoundPath> bound_path(const TokenStream& ts, TokenId b, TokenId e) {
    BoundPath path;
    TokenId i = b;
    if (is_path_sep(ts, i, e)) {
        path.leading_colon = true;
        i = entry_after(i, 2);
    }
    for (;;) {
        if (!(i < e) || ts[i].kind != Kind::Ident || ts[i].raw()) return nullopt;
        path.segments.push_back(ts.text(i));
        i = entry_after(i);
        if (i == e) return path;
        if (!is_path_sep(ts, i, e)) return nullopt;
        i = entry_after(i, 2);
    }
}

// How a bound the item states relates to the formatting trait `name`.
enum class Stated : uint8_t { Other, Maybe, Surely };

// `::core::M::X`, `core::M::X`, `::std::M::X` and `std::M::X` surely name
// the trait `X` of core's module `M` (`fmt`, `error`); any other path whose
// last segment is `X` may (`fmt::X` with a user's `mod fmt`, `X` imported
// from anywhere).
Stated stated_as(const BoundPath& path, Str module, Str name) {
    const Vec<Str>& s = path.segments;
    if (s.empty() || s.back() != name) return Stated::Other;
    if (s.size() == 3 && (s[0] == "core" || s[0] == "std") && s[1] == module) return Stated::Surely;
    return Stated::Maybe;
}

// The strongest relation to `name` among the `+`-separated bounds in [b, e).
Stated bounds_state(const TokenStream& ts, TokenId b, TokenId e, Str module, Str name) {
    Stated best = Stated::Other;
    TokenId start = b;
    for (TokenId i = b;; i = ts.next(i)) {
        if (e < i) return best;
        bool last = i == e;
        if (!last && !ts[i].is_punct('+')) continue;
        if (Opt<BoundPath> path = bound_path(ts, start, i)) {
            Stated s = stated_as(*path, module, name);
            if (static_cast<int>(s) > static_cast<int>(best)) best = s;
        }
        if (last) return best;
        start = entry_after(i);
    }
}

// How the item's generics bound the parameter `param` by the trait `name` of
// core's `module`, in its declaration or by `param: ...` predicates.
Stated stated_bound(const Context& cx, const syntax::Generics& generics, Str param, Str module, Str name) {
    const TokenStream& ts = cx.ts();
    Stated best = Stated::Other;
    auto note = [&best](Stated s) {
        if (static_cast<int>(s) > static_cast<int>(best)) best = s;
    };
    for (const syntax::GenericParam& p : generics.params) {
        if (p.kind != syntax::ParamKind::Type || ts.text(p.name) != param) continue;
        TokenId i = entry_after(p.name), end = p.head.e;
        if (i < end && ts[i].is_punct(':')) note(bounds_state(ts, entry_after(i), end, module, name));
    }
    for (syntax::Range pred : generics.where_clause.predicates) {
        TokenId i = pred.b, end = pred.e;
        if (!(entry_after(i) < end) || ts[i].kind != Kind::Ident || ts.text(i) != param) continue;
        if (!ts[entry_after(i)].is_punct(':') || ts[entry_after(i)].joint()) continue;
        note(bounds_state(ts, entry_after(i, 2), end, module, name));
    }
    return best;
}

bool is_fmt_trait(Bound b) { return static_cast<size_t>(b) < kTraitCount; }

// How the item states the bound `b` on the type `ty`: only a formatting trait
// or the error trait on a parameter counts.
Stated stated(const Context& cx, const syntax::Generics& generics, const TokenStream& ty, Bound b) {
    const TokenId only(0);
    if (ty.size() != 1 || ty[only].kind != Kind::Ident) return Stated::Other;
    if (is_fmt_trait(b)) return stated_bound(cx, generics, ty.text(only), "fmt", info(static_cast<Trait>(b)).name);
    if (b == Bound::Error) return stated_bound(cx, generics, ty.text(only), "error", "Error");
    return Stated::Other;
}

void bound_to(Bound b, TokenStream& out) {
    if (is_fmt_trait(b)) return to_tokens(static_cast<Trait>(b), out);
    if (b == Bound::Error)
        return quote_into(out, Span::call_site(), "::quarvel::#private::Error", {{"private", Private{}}});
    quote_into(out, Span::call_site(), "'static");
}

}  // namespace
}  // namespace bounds_detail

void InferredBounds::insert(const TokenStream& ty, Bound bound) {
    String key = ty.to_string();
    auto text_of = [this](uint32_t i) { return Str(bounds_by_type_[i].type_text); };
    Entry* e = nullptr;
    if (Opt<uint32_t> found = index_.find(key, text_of)) {
        e = &bounds_by_type_[*found];
    } else {
        bounds_by_type_.push_back(Entry{std::move(key), ty, {}});
        index_.insert(static_cast<uint32_t>(bounds_by_type_.size() - 1), text_of);
        e = &bounds_by_type_.back();
    }
    for (Bound known : e->bounds)
        if (known == bound) return;
    e->bounds.push_back(bound);
}

void InferredBounds::insert(const Context& cx, syntax::TypeId ty, Trait bound) {
    if (bounds_detail::narrow_to_referent(cx, ty, true) && bound == Trait::Pointer) return;
    insert(type_tokens(cx, ty), bound_of(bound));
}

void InferredBounds::insert_error(const Context& cx, syntax::TypeId ty, bool with_static) {
    bounds_detail::narrow_to_referent(cx, ty, false);
    TokenStream tokens = type_tokens(cx, ty);
    insert(tokens, Bound::Error);
    if (with_static) insert(tokens, Bound::Static);
}

TokenStream InferredBounds::augment_where_clause(const Context& cx, const syntax::Generics& generics) const {
    const syntax::WhereClause& w = generics.where_clause;
    TokenStream preds;
    bool has_pred = w.present && !w.predicates.empty();
    bool ends_with_comma = w.trailing_comma;
    if (has_pred) syntax::range_to(cx.ts(), w.range, preds);
    for (const Entry& e : bounds_by_type_) {
        // A formatting or error trait the item surely states for a parameter
        // is not repeated: a duplicated bound is a lint of its own.
        bool first = true;
        for (Bound b : e.bounds) {
            if (bounds_detail::stated(cx, generics, e.type, b) == bounds_detail::Stated::Surely) continue;
            if (first) {
                if (has_pred && !ends_with_comma) preds.push_punct(',', false, Span::call_site());
                preds.append(e.type);
                preds.push_punct(':', false, Span::call_site());
                first = false;
            } else {
                preds.push_punct('+', false, Span::call_site());
            }
            bounds_detail::bound_to(b, preds);
        }
        if (first) continue;
        has_pred = true;
        ends_with_comma = false;
    }
    TokenStream out;
    if (!has_pred) return out;
    if (w.present) out.append_range(cx.ts(), TokenRange::of(w.where_tok));
    else out.push_ident("where", Span::call_site());
    out.append(preds);
    return out;
}

bool InferredBounds::may_repeat_stated_bound(const Context& cx, const syntax::Generics& generics) const {
    for (const Entry& e : bounds_by_type_)
        for (Bound b : e.bounds)
            if (bounds_detail::stated(cx, generics, e.type, b) == bounds_detail::Stated::Maybe) return true;
    return false;
}

}  // namespace qv
