/*
 * Answers role questions by linear scans in declaration order, where the first match wins and null
 * means no field has the role. The combined lookups try attributes before falling back to a name
 * or type, and the enum predicates apply the field lookups to each variant. Returned pointers
 * point into the list's own fields, so they last only as long as those stay in place.
 */
#include "derive/model/roles.hpp"

#include "derive/model/types.hpp"

namespace qv {

const Field* from_field(const FieldList& list) {
    for (const Field& f : list.fields)
        if (f.attrs.from) return &f;
    return nullptr;
}

const Field* marked_source_field(const FieldList& list) {
    for (const Field& f : list.fields)
        if (f.attrs.source) return &f;
    return nullptr;
}

const Field* attributed_source_field(const FieldList& list) {
    for (const Field& f : list.fields)
        if (f.attrs.from || f.attrs.source) return &f;
    return nullptr;
}

const Field* source_field(const FieldList& list) {
    if (const Field* f = attributed_source_field(list)) return f;
    // Reached only when no field has an attribute, so with `source` and a `#[source] cause`,
    // `cause` wins. The spelling must match as written: `r#source` does not count.
    for (const Field& f : list.fields)
        if (f.member.equals_written("source")) return &f;
    return nullptr;
}

const Field* marked_backtrace_field(const FieldList& list) {
    for (const Field& f : list.fields)
        if (f.attrs.backtrace) return &f;
    return nullptr;
}

const Field* backtrace_typed_field(const Context& cx, const FieldList& list) {
    for (const Field& f : list.fields)
        if (type_is_backtrace(cx, f.ty)) return &f;
    return nullptr;
}

const Field* backtrace_field(const Context& cx, const FieldList& list) {
    if (const Field* f = marked_backtrace_field(list)) return f;
    return backtrace_typed_field(cx, list);
}

const Field* distinct_backtrace_field(const Context& cx, const FieldList& list) {
    const Field* backtrace = backtrace_field(cx, list);
    const Field* from = from_field(list);
    if (backtrace && from && from->member == backtrace->member) return nullptr;
    return backtrace;
}

const Field* asserted_backtrace_field(const Context& cx, const FieldList& list) {
    const Field* backtrace = backtrace_field(cx, list);
    // Marked fields are looked up first, so an unmarked result here was found by its type alone.
    if (!backtrace || !backtrace->attrs.backtrace) return nullptr;
    const Field* source = source_field(list);
    if (source && source->member == backtrace->member) return nullptr;
    return backtrace;
}

Span source_span(const Field& field) {
    if (field.attrs.source) return field.attrs.source->span;
    if (field.attrs.from) return field.attrs.from->span;
    return field.member.span();
}

bool has_display(const Enum& e) {
    if (e.attrs.display || e.attrs.transparent || e.attrs.fmt) return true;
    for (const Variant& v : e.variants)
        if (v.attrs.display || v.attrs.fmt) return true;
    // One variant neither transparent nor with a display of its own makes this false; an enum
    // without variants passes and gets true.
    for (const Variant& v : e.variants)
        if (!v.attrs.transparent) return false;
    return true;
}

bool has_source(const Enum& e) {
    // A transparent variant counts even when none of its fields is a source.
    for (const Variant& v : e.variants)
        if (source_field(v) || v.attrs.transparent) return true;
    return false;
}

bool has_backtrace(const Context& cx, const Enum& e) {
    for (const Variant& v : e.variants)
        if (backtrace_field(cx, v)) return true;
    return false;
}

}  // namespace qv
