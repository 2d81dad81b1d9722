// Reading the item's types: the last segment of a path type, the classifiers
// that name a type by it, and a walk through nested types. A test of what a
// type is, read from the parsed type, belongs here.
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

// The last segment of `ty` when it is a path type whose last segment is
// spelled `name` (not raw); nullptr otherwise.
inline const syntax::PathSegment* last_segment_named(const Context& cx, syntax::TypeId ty, Str name) {
    const syntax::PathSegment* last = last_segment(cx, ty);
    if (!last || cx.ts()[last->ident].raw() || cx.ts().text(last->ident) != name) return nullptr;
    return last;
}

// A path type whose last segment is `Backtrace` without arguments.
inline bool type_is_backtrace(const Context& cx, syntax::TypeId ty) {
    const syntax::PathSegment* last = last_segment_named(cx, ty, "Backtrace");
    return last && (last->args == syntax::ArgsKind::None ||
                    (last->args == syntax::ArgsKind::Angle && last->angle_args.empty()));
}

// `T` of a path type whose last segment is `Option<T>`.
inline Opt<syntax::TypeId> option_parameter(const Context& cx, syntax::TypeId ty) {
    const syntax::PathSegment* last = last_segment_named(cx, ty, "Option");
    if (!last || last->args != syntax::ArgsKind::Angle || last->angle_args.size() != 1) return nullopt;
    const syntax::GenericArg& a = cx.item.arena.args(*last)[0];
    if (a.kind != syntax::GenericArgKind::Type) return nullopt;
    return a.type;
}

// A path type whose last segment is `Option<T>`.
inline bool type_is_option(const Context& cx, syntax::TypeId ty) { return option_parameter(cx, ty).has_value(); }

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
