/*
 * Finds the fields of a struct or variant that serve as its `from`, source or backtrace field, and
 * tells whether an enum has a source or backtrace in some variant. The free functions scan a field
 * list, and the members of `Struct` and `Variant` pass them their own `fields`. A result points
 * into the scanned vector, or is null where no field fits, so it must not outlive that vector's
 * elements.
 */
#include "derive/ast.hpp"

namespace qv {

const Field* from_field(const Vec<Field>& fields) {
    for (const Field& f : fields)
        if (f.attrs.from) return &f;
    return nullptr;
}

const Field* source_field(const Vec<Field>& fields) {
    // Attributes need a full pass of their own: with `source` first and `#[source] cause` second,
    // `cause` wins, which a single merged loop would miss.
    for (const Field& f : fields)
        if (f.attrs.from || f.attrs.source) return &f;
    for (const Field& f : fields)
        if (f.member.equals_written("source")) return &f;
    return nullptr;
}

const Field* backtrace_field(const Context& cx, const Vec<Field>& fields) {
    for (const Field& f : fields)
        if (f.attrs.backtrace) return &f;
    for (const Field& f : fields)
        if (f.is_backtrace(cx)) return &f;
    return nullptr;
}

const Field* distinct_backtrace_field(const Field& backtrace_field, const Field* from_field) {
    // Null means that the `from` field is itself the backtrace; without a `from` field the
    // backtrace is always distinct.
    if (from_field && from_field->member == backtrace_field.member) return nullptr;
    return &backtrace_field;
}

// Goes by the last path segment as written, without resolving names: `std::backtrace::Backtrace`
// and `Backtrace<>` match, `Backtrace<T>` does not.
bool type_is_backtrace(const Context& cx, syntax::TypeId ty) {
    const syntax::Type& t = cx.type(ty);
    if (t.kind != syntax::TypeKind::Path || t.path.segments.empty()) return false;
    const syntax::PathSegment& last = cx.item.arena.segments(t.path).back();
    if (cx.ts()[last.ident].raw() || cx.ts().text(last.ident) != "Backtrace") return false;
    return last.args == syntax::ArgsKind::None || (last.args == syntax::ArgsKind::Angle && last.angle_args.empty());
}

bool Field::is_backtrace(const Context& cx) const { return type_is_backtrace(cx, ty); }

Span Field::source_span() const {
    if (attrs.source) return attrs.source->span;
    if (attrs.from) return attrs.from->span;
    return member.span();
}

// The `qv::` is needed, since the member's name hides the free function's.
const Field* Struct::from_field() const { return qv::from_field(fields); }
const Field* Struct::source_field() const { return qv::source_field(fields); }
const Field* Struct::backtrace_field(const Context& cx) const { return qv::backtrace_field(cx, fields); }
const Field* Struct::distinct_backtrace_field(const Context& cx) const {
    const Field* bt = backtrace_field(cx);
    return bt ? qv::distinct_backtrace_field(*bt, from_field()) : nullptr;
}

const Field* Variant::from_field() const { return qv::from_field(fields); }
const Field* Variant::source_field() const { return qv::source_field(fields); }
const Field* Variant::backtrace_field(const Context& cx) const { return qv::backtrace_field(cx, fields); }
const Field* Variant::distinct_backtrace_field(const Context& cx) const {
    const Field* bt = backtrace_field(cx);
    return bt ? qv::distinct_backtrace_field(*bt, from_field()) : nullptr;
}

bool Enum::has_source() const {
    // A transparent variant counts even when `source_field` finds nothing.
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
