// Reading the item's types: the last segment of a path type, and a walk
// through nested types.
#pragma once

#include "derive/context.hpp"
#include "syntax/tree.hpp"
#include "tt/base.hpp"

namespace qv {

// The last segment of `ty`, through invisible groups, when it is a path type;
// nullptr for any other type.
inline const syntax::PathSegment* last_segment(const Context& cx, syntax::TypeId ty) {
    const syntax::Type& t = cx.type(cx.ungrouped(ty));
    if (t.kind != syntax::TypeKind::Path || t.path.segments.empty()) return nullptr;
    return &cx.item.arena.segments(t.path).back();
}

// Calls `visit(type, children)` on `root` and on every type a call appends to
// `children`, depth first in source order, until one answers true; whether
// one did. A work list instead of recursion: types can nest deeply.
template <class Visit>
bool any_type(syntax::TypeId root, Visit&& visit) {
    Vec<syntax::TypeId> work{root};
    Vec<syntax::TypeId> children;
    while (!work.empty()) {
        const syntax::TypeId ty = work.back();
        work.pop_back();
        children.clear();
        if (visit(ty, children)) return true;
        for (size_t k = children.size(); k > 0; --k) work.push_back(children[k - 1]);
    }
    return false;
}

}  // namespace qv
