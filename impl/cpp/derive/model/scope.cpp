#include "derive/model/scope.hpp"

#include "derive/model/types.hpp"

namespace qv {

ParamsInScope::ParamsInScope(const Context& cx, const syntax::Generics& generics) {
    for (const syntax::GenericParam& p : generics.params)
        if (p.kind == syntax::ParamKind::Type && !contains(cx.ts().text(p.name)))
            type_param_names_.push_back(String(cx.ts().text(p.name)));
}

bool ParamsInScope::contains(Str name) const {
    for (const String& n : type_param_names_)
        if (n == name) return true;
    return false;
}

// A type parameter appears as a path's first segment without arguments,
// anywhere in the type.
bool ParamsInScope::intersects(const Context& cx, syntax::TypeId ty) const {
    return any_type(ty, [&](syntax::TypeId id, Vec<syntax::TypeId>& children) {
        const syntax::Type& t = cx.type(id);
        switch (t.kind) {
            case syntax::TypeKind::Reference:
            case syntax::TypeKind::Ptr:
            case syntax::TypeKind::Slice:
            case syntax::TypeKind::Array:
            case syntax::TypeKind::Paren:
            case syntax::TypeKind::Group: children.push_back(t.elem); return false;
            case syntax::TypeKind::Tuple:
                for (syntax::TypeId elem : cx.item.arena.elems(t)) children.push_back(elem);
                return false;
            case syntax::TypeKind::Path: break;
            // Not looked into: a parameter there asks for no bound the
            // derive could infer. Listed one by one, so that a new kind is
            // a decision and not a silent skip.
            case syntax::TypeKind::BareFn:
            case syntax::TypeKind::TraitObject:
            case syntax::TypeKind::ImplTrait:
            case syntax::TypeKind::Never:
            case syntax::TypeKind::Infer:
            case syntax::TypeKind::Macro: return false;
        }
        const auto segs = cx.item.arena.segments(t.path);
        if (t.qself.valid()) {
            children.push_back(t.qself);
        } else if (!segs.empty()) {
            const syntax::PathSegment& first = segs[0];
            if (first.args == syntax::ArgsKind::None && contains(cx.ts().text(first.ident))) return true;
        }
        for (const syntax::PathSegment& seg : segs) {
            if (seg.args != syntax::ArgsKind::Angle) continue;
            for (const syntax::GenericArg& arg : cx.item.arena.args(seg))
                if (arg.kind == syntax::GenericArgKind::Type) children.push_back(arg.type);
        }
        return false;
    });
}

}  // namespace qv
