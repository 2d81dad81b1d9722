#include "derive/model/model.hpp"
#include "derive/model/types.hpp"

namespace qv {

const Field* FieldList::from_field() const {
    for (const Field& f : fields)
        if (f.attrs.from) return &f;
    return nullptr;
}

const Field* FieldList::source_field() const {
    for (const Field& f : fields)
        if (f.attrs.from || f.attrs.source) return &f;
    for (const Field& f : fields)
        if (f.member.equals_written("source")) return &f;
    return nullptr;
}

const Field* FieldList::backtrace_field(const Context& cx) const {
    for (const Field& f : fields)
        if (f.attrs.backtrace) return &f;
    for (const Field& f : fields)
        if (f.is_backtrace(cx)) return &f;
    return nullptr;
}

const Field* FieldList::distinct_backtrace_field(const Context& cx) const {
    const Field* backtrace = backtrace_field(cx);
    const Field* from = from_field();
    if (backtrace && from && from->member == backtrace->member) return nullptr;
    return backtrace;
}

const Field* FieldList::asserted_backtrace_field(const Context& cx) const {
    const Field* backtrace = backtrace_field(cx);
    if (!backtrace || !backtrace->attrs.backtrace) return nullptr;
    const Field* source = source_field();
    if (source && source->member == backtrace->member) return nullptr;
    return backtrace;
}

bool type_is_backtrace(const Context& cx, syntax::TypeId ty) {
    const syntax::PathSegment* last = last_segment(cx, ty);
    if (!last || cx.ts()[last->ident].raw() || cx.ts().text(last->ident) != "Backtrace") return false;
    return last->args == syntax::ArgsKind::None || (last->args == syntax::ArgsKind::Angle && last->angle_args.empty());
}

bool Field::is_backtrace(const Context& cx) const { return type_is_backtrace(cx, ty); }

Span Field::source_span() const {
    if (attrs.source) return attrs.source->span;
    if (attrs.from) return attrs.from->span;
    return member.span();
}

bool Enum::has_display() const {
    if (attrs.display || attrs.transparent || attrs.fmt) return true;
    for (const Variant& v : variants)
        if (v.attrs.display || v.attrs.fmt) return true;
    for (const Variant& v : variants)
        if (!v.attrs.transparent) return false;
    return true;
}

bool Enum::has_source() const {
    for (const Variant& v : variants)
        if (v.source_field() || v.attrs.transparent) return true;
    return false;
}

bool Enum::has_backtrace(const Context& cx) const {
    for (const Variant& v : variants)
        if (v.backtrace_field(cx)) return true;
    return false;
}

}  // namespace qv
