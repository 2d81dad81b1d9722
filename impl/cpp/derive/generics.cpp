/*
 * Finds out which field types depend on the item's type parameters, and collects the trait bounds
 * the generated impls need. `ParamsInScope` holds the parameter names, and `crawl` searches a type
 * for them. `InferredBounds` gathers bounds by type through `insert`, then `augment_where_clause`
 * joins them to the predicates the user wrote.
 */
#include "derive/generics.hpp"

#include "derive/expand.hpp"
#include "syntax/parse.hpp"

namespace qv {

// Lifetime and const parameters are left out, and a repeated name is kept once.
ParamsInScope::ParamsInScope(const Context& cx, const syntax::Generics& generics) {
    for (const syntax::GenericParam& p : generics.params)
        if (p.kind == syntax::ParamKind::Type && !contains(cx.ts().text(p.name)))
            type_param_names_.push_back(std::string(cx.ts().text(p.name)));
}

bool ParamsInScope::contains(std::string_view name) const {
    for (const std::string& n : type_param_names_)
        if (n == name) return true;
    return false;
}

bool ParamsInScope::intersects(const Context& cx, uint32_t ty) const {
    bool found = false;
    crawl(cx, *this, ty, found);
    return found;
}

// `found` is only ever set to true, so the caller must start it at false.
void crawl(const Context& cx, const ParamsInScope& scope, uint32_t ty, bool& found) {
    // An explicit work list instead of recursion: types can nest deeply.
    Vec<uint32_t> work{ty};
    while (!work.empty()) {
        const syntax::Type& t = cx.type(work.back());
        work.pop_back();
        switch (t.kind) {
            case syntax::TypeKind::Reference:
            case syntax::TypeKind::Ptr:
            case syntax::TypeKind::Slice:
            case syntax::TypeKind::Array:
            case syntax::TypeKind::Paren:
            case syntax::TypeKind::Group:
                work.push_back(t.elem);
                continue;
            case syntax::TypeKind::Tuple:
                // Pushed in reverse because the list pops from its back: `(A, B)` pushes B, then
                // A, and visits A first.
                for (uint32_t k = t.elem_count; k > 0; --k) work.push_back(cx.item.arena.elems[t.elem_begin + k - 1]);
                continue;
            case syntax::TypeKind::Path:
                break;
            default:
                continue;
        }
        const auto& segs = cx.item.arena.segments;
        Vec<uint32_t> children;
        if (t.qself != syntax::kNone) {
            children.push_back(t.qself);
        } else if (t.path.seg_count > 0) {
            const syntax::PathSegment& first = segs[t.path.seg_begin];
            // A parameter takes no arguments and can only come first in a path: with `T` in scope,
            // `T` and `T::Item` match, but `T<u8>` and `m::T` don't. In `Option<T>`, the match
            // comes later, when the argument is visited.
            if (first.args == syntax::ArgsKind::None && scope.contains(cx.ts().text(first.ident))) found = true;
        }
        for (uint32_t s = 0; s < t.path.seg_count; ++s) {
            const syntax::PathSegment& seg = segs[t.path.seg_begin + s];
            if (seg.args != syntax::ArgsKind::Angle) continue;
            for (uint32_t a = 0; a < seg.arg_count; ++a) {
                const syntax::GenericArg& arg = cx.item.arena.args[seg.arg_begin + a];
                if (arg.kind == syntax::GenericArgKind::Type) children.push_back(arg.type);
            }
        }
        // Keep the walk in source order: the last pushed is visited first.
        for (size_t k = children.size(); k > 0; --k) work.push_back(children[k - 1]);
    }
}

// Types and bounds are compared by their token text. Inserting `Display`, `Debug` and `Display`
// again for `T` leaves one entry with two bounds, in first-seen order.
void InferredBounds::insert(const TokenStream& ty, const TokenStream& bound) {
    std::string key = ty.to_string();
    auto text_of = [this](uint32_t i) { return std::string_view(bounds_by_type_[i].type_text); };
    Entry* e = nullptr;
    if (Opt<uint32_t> found = index_.find(key, text_of)) {
        e = &bounds_by_type_[*found];
    } else {
        bounds_by_type_.push_back(Entry{std::move(key), ty, {}, {}});
        // The entry goes into the vector first, since `text_of` reads a key's text from there by
        // index.
        index_.insert(static_cast<uint32_t>(bounds_by_type_.size() - 1), text_of);
        e = &bounds_by_type_.back();
    }
    std::string text = bound.to_string();
    for (const std::string& known : e->bound_texts)
        if (known == text) return;
    e->bound_texts.push_back(std::move(text));
    e->bounds.push_back(bound);
}

TokenStream InferredBounds::augment_where_clause(const Context& cx, const syntax::Generics& generics) const {
    const syntax::WhereClause& w = generics.where_clause;
    TokenStream preds;
    bool has_pred = w.present && !w.predicates.empty();
    bool ends_with_comma = w.trailing_comma;
    if (has_pred) syntax::range_to(cx.ts(), w.range, preds);
    for (const Entry& e : bounds_by_type_) {
        const TokenStream& ty = e.type;
        // `where T: Clone` gets a comma before the first inferred predicate and `where T: Clone,`
        // doesn't; later ones always need it.
        if (has_pred && !ends_with_comma) preds.push_punct(',', false, Span::call_site());
        preds.append(ty);
        preds.push_punct(':', false, Span::call_site());
        for (size_t i = 0; i < e.bounds.size(); ++i) {
            if (i) preds.push_punct('+', false, Span::call_site());
            preds.append(e.bounds[i]);
        }
        has_pred = true;
        ends_with_comma = false;
    }
    TokenStream out;
    // With no predicates at all, even a written but empty `where` is dropped.
    if (!has_pred) return out;
    if (w.present) out.append_range(cx.ts(), w.where_tok, w.where_tok + 1);
    else out.push_ident("where", Span::call_site());
    out.append(preds);
    return out;
}

}  // namespace qv
