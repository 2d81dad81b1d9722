#include "derive/gen/bounds.hpp"

#include "derive/gen/emit.hpp"
#include "syntax/parse.hpp"

namespace qv {

namespace bounds_detail {
namespace {

// Narrows [b, e) of a type's tokens to the referent when the type is a
// reference, through nested references and invisible groups; `through_mut`
// says whether `&mut` counts. Whether it was one.
bool narrow_to_referent(const TokenStream& ty, bool through_mut, size_t& b, size_t& e) {
    bool reference = false;
    size_t rb = b, re = e;
    while (rb < re) {
        const Token& t = ty[rb];
        if (t.is_open(Delim::None) && rb + t.jump + 1 == re) {
            ++rb;
            --re;
            continue;
        }
        if (!t.is_punct('&')) break;
        size_t at = rb + 1;
        if (at + 1 < re && ty[at].is_punct('\'') && ty[at].joint() && ty[at + 1].kind == Kind::Ident) at += 2;
        if (at < re && ty[at].kind == Kind::Ident && !ty[at].raw() && ty.text(at) == "mut") {
            if (!through_mut) break;
            ++at;
        }
        reference = true;
        rb = at;
    }
    if (reference) b = rb, e = re;
    return reference;
}

// Text without the spaces between tokens.
String squeezed(Str text) {
    String out;
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

// Whether `bound` (one bound as written, squeezed) names the formatting
// trait `name` by a path that can mean nothing else: `std::fmt::Display`,
// `core::fmt::Display`, with or without a leading `::`, or `fmt::Display`.
bool names_fmt_trait(Str bound, Str name) {
    if (bound.starts_with("::")) bound.remove_prefix(2);
    if (bound.starts_with("std::")) bound.remove_prefix(5);
    else if (bound.starts_with("core::")) bound.remove_prefix(6);
    return bound.starts_with("fmt::") && bound.substr(5) == name;
}

// Whether one of the `+`-separated bounds in [b, e) of `ts` names the
// formatting trait `name`.
bool bounds_name(const TokenStream& ts, size_t b, size_t e, Str name) {
    size_t start = b;
    for (size_t i = b; i <= e; i = i < e ? ts.next(i) : e + 1) {
        if (i < e && !ts[i].is_punct('+')) continue;
        if (names_fmt_trait(squeezed(ts.range_to_string(start, i)), name)) return true;
        start = i + 1;
    }
    return false;
}

// Whether the item's generics already bound the parameter `param` by the
// formatting trait `name`, in its declaration or by a `param: ...` predicate.
bool states_fmt_bound(const Context& cx, const syntax::Generics& generics, Str param, Str name) {
    const TokenStream& ts = cx.ts();
    for (const syntax::GenericParam& p : generics.params) {
        if (p.kind != syntax::ParamKind::Type || ts.text(p.name) != param) continue;
        size_t i = p.name.index() + 1, end = p.head.e.index();
        if (i < end && ts[i].is_punct(':') && bounds_name(ts, i + 1, end, name)) return true;
    }
    for (syntax::Range pred : generics.where_clause.predicates) {
        size_t i = pred.b.index(), end = pred.e.index();
        if (i + 1 >= end || ts[i].kind != Kind::Ident || ts.text(i) != param) continue;
        if (!ts[i + 1].is_punct(':') || ts[i + 1].joint()) continue;
        if (bounds_name(ts, i + 2, end, name)) return true;
    }
    return false;
}

}  // namespace
}  // namespace bounds_detail

void InferredBounds::insert(const TokenStream& ty, const TokenStream& bound) {
    String key = ty.to_string();
    auto text_of = [this](uint32_t i) { return Str(bounds_by_type_[i].type_text); };
    Entry* e = nullptr;
    if (Opt<uint32_t> found = index_.find(key, text_of)) {
        e = &bounds_by_type_[*found];
    } else {
        bounds_by_type_.push_back(Entry{std::move(key), ty, {}, {}});
        index_.insert(static_cast<uint32_t>(bounds_by_type_.size() - 1), text_of);
        e = &bounds_by_type_.back();
    }
    String text = bound.to_string();
    for (const String& known : e->bound_texts)
        if (known == text) return;
    e->bound_texts.push_back(std::move(text));
    e->bounds.push_back(bound);
}

void InferredBounds::insert(const TokenStream& ty, Trait bound) {
    size_t b = 0, e = ty.size();
    if (!bounds_detail::narrow_to_referent(ty, true, b, e)) return insert(ty, trait_path(bound));
    if (bound == Trait::Pointer) return;
    TokenStream referent;
    referent.append_range(ty, b, e);
    insert(referent, trait_path(bound));
}

void InferredBounds::insert_error(const TokenStream& ty, const TokenStream& bound) {
    size_t b = 0, e = ty.size();
    if (!bounds_detail::narrow_to_referent(ty, false, b, e)) return insert(ty, bound);
    TokenStream referent;
    referent.append_range(ty, b, e);
    insert(referent, bound);
}

TokenStream InferredBounds::augment_where_clause(const Context& cx, const syntax::Generics& generics) const {
    const syntax::WhereClause& w = generics.where_clause;
    TokenStream preds;
    bool has_pred = w.present && !w.predicates.empty();
    bool ends_with_comma = w.trailing_comma;
    if (has_pred) syntax::range_to(cx.ts(), w.range, preds);
    for (const Entry& e : bounds_by_type_) {
        const TokenStream& ty = e.type;
        // A formatting trait the item states for a parameter is not
        // repeated: a duplicated bound is a lint of its own.
        Vec<size_t> kept;
        for (size_t i = 0; i < e.bounds.size(); ++i) {
            const String text = bounds_detail::squeezed(e.bound_texts[i]);
            const Str prefix = "::core::fmt::";
            const bool fmt_trait = Str(text).starts_with(prefix);
            if (!(fmt_trait && ty.size() == 1 && ty[0].kind == Kind::Ident &&
                  bounds_detail::states_fmt_bound(cx, generics, ty.text(0), Str(text).substr(prefix.size()))))
                kept.push_back(i);
        }
        if (kept.empty()) continue;
        if (has_pred && !ends_with_comma) preds.push_punct(',', false, Span::call_site());
        preds.append(ty);
        preds.push_punct(':', false, Span::call_site());
        for (size_t k = 0; k < kept.size(); ++k) {
            if (k) preds.push_punct('+', false, Span::call_site());
            preds.append(e.bounds[kept[k]]);
        }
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

}  // namespace qv
