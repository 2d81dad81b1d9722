#include "derive/check/validate.hpp"

#include "derive/model/roles.hpp"
#include "derive/model/types.hpp"

namespace qv {

namespace validate_detail {
namespace {

bool is_static(const Context& cx, TokenId lifetime_name) { return cx.ts().text(lifetime_name) == "static"; }

Status check_transparent_source(const Context& cx, const Vec<Field>& fields, const char* text) {
    for (const Field& f : fields)
        if (f.attrs.source) return attr_error(cx, *f.attrs.source->attribute, text);
    return {};
}

// The second message of a `From` conversion that cannot fill every field: at
// the first field that is neither the from field nor the backtrace it fills.
Error extra_from_field_error(const Context& cx, const Vec<Field>& fields, const Field& from,
                             const Field* marked_backtrace) {
    const Field* backtrace = marked_backtrace != &from ? marked_backtrace : nullptr;
    if (!marked_backtrace)
        for (const Field& f : fields)
            if (type_is_backtrace(cx, f.ty)) {
                backtrace = &f;
                break;
            }
    const Field* extra = &fields[0];
    for (const Field& f : fields)
        if (&f != &from && &f != backtrace) {
            extra = &f;
            break;
        }
    return cx.error_over(extra->node->range,
                         "#[from] cannot fill this field; remove it, or drop #[from] and write the From "
                         "conversion by hand");
}

// The rules for the attributes of a struct, an enum or a variant: none of
// a field's, then no conflicting pair.
Status check_non_field_attrs(const Context& cx, const Attrs& attrs) {
    for (const AttrRule& r : kAttrRules)
        if (const syntax::Attribute* a = attrs.find(r.kind); a && r.place == AttrPlace::Field)
            return attr_error(cx, *a, r.misplaced);
    for (const AttrConflict& c : kAttrConflicts)
        if (const syntax::Attribute* second = attrs.find(c.second); second && attrs.find(c.first))
            return attr_error(cx, *second, c.message);
    return {};
}

// The rules for one field list taken as a whole.
Status check_field_attrs(const Context& cx, const Vec<Field>& fields) {
    // Per kind of field attribute, its first field.
    const Field* first[sizeof(kAttrRules) / sizeof(kAttrRules[0])] = {};
    bool has_backtrace = false;
    for (const Field& f : fields) {
        for (const AttrRule& r : kAttrRules) {
            const syntax::Attribute* a = f.attrs.find(r.kind);
            if (!a) continue;
            if (r.place == AttrPlace::TopInList) return attr_error(cx, *a, r.misplaced);
            if (r.place != AttrPlace::Field) continue;
            const Field*& seen = first[static_cast<size_t>(r.kind)];
            if (seen) return attr_error(cx, *a, r.duplicate);
            seen = &f;
        }
        if (f.attrs.backtrace || type_is_backtrace(cx, f.ty)) has_backtrace = true;
    }
    const Field* from_field = first[static_cast<size_t>(AttrKind::From)];
    const Field* source_field = first[static_cast<size_t>(AttrKind::Source)];
    const Field* backtrace_field = first[static_cast<size_t>(AttrKind::Backtrace)];
    if (from_field && source_field && from_field->member != source_field->member)
        return attr_error(cx, *from_field->attrs.from->attribute,
                          "#[from] is only supported on the source field, not any other field");
    if (from_field) {
        size_t allowed = 1;
        if (backtrace_field) allowed += backtrace_field->member != from_field->member ? 1 : 0;
        else allowed += has_backtrace ? 1 : 0;
        if (fields.size() > allowed) {
            Error error = attr_error(cx, *from_field->attrs.from->attribute,
                                     "deriving From requires no fields other than source and backtrace");
            error.combine(extra_from_field_error(cx, fields, *from_field, backtrace_field));
            return error;
        }
    }
    const Field* source = source_field ? source_field : from_field;
    if (source && contains_non_static_lifetime(cx, source->ty))
        return cx.error_over(cx.type(source->ty).range,
                             "non-static lifetimes are not allowed in the source of an error, because "
                             "std::error::Error requires the source is dyn Error + 'static");
    return {};
}

// A field's own rule: no attribute that belongs on top (but those the field
// list reports).
Status check_field(const Context& cx, const Field& f) {
    for (const AttrRule& r : kAttrRules)
        if (const syntax::Attribute* a = f.attrs.find(r.kind); a && r.place == AttrPlace::Top)
            return attr_error(cx, *a, r.misplaced);
    return {};
}

Status check_struct(const Context& cx, const Struct& s) {
    QV_TRY(check_non_field_attrs(cx, s.attrs));
    if (s.attrs.transparent) {
        if (s.fields.size() != 1)
            return attr_error(cx, *s.attrs.transparent->attribute, "#[error(transparent)] requires exactly one field");
        QV_TRY(check_transparent_source(cx, s.fields, "transparent error struct can't contain #[source]"));
    }
    for (const AttrRule& r : kAttrRules)
        if (const syntax::Attribute* a = s.attrs.find(r.kind); a && r.not_on_struct)
            return attr_error(cx, *a, r.not_on_struct);
    QV_TRY(check_field_attrs(cx, s.fields));
    for (const Field& f : s.fields) QV_TRY(check_field(cx, f));
    return {};
}

Status check_variant(const Context& cx, const Variant& v) {
    QV_TRY(check_non_field_attrs(cx, v.attrs));
    if (v.attrs.transparent) {
        if (v.fields.size() != 1)
            return cx.error_over(v.node->range, "#[error(transparent)] requires exactly one field");
        QV_TRY(check_transparent_source(cx, v.fields, "transparent variant can't contain #[source]"));
    }
    QV_TRY(check_field_attrs(cx, v.fields));
    for (const Field& f : v.fields) QV_TRY(check_field(cx, f));
    return {};
}

Status check_enum(const Context& cx, const Enum& e) {
    QV_TRY(check_non_field_attrs(cx, e.attrs));
    const bool display = has_display(e);
    for (const Variant& v : e.variants) {
        QV_TRY(check_variant(cx, v));
        if (display && !v.attrs.any_inherited())
            return cx.error_over(v.node->range, "missing #[error(\"...\")] display attribute");
    }
    return {};
}

}  // namespace
}  // namespace validate_detail

bool contains_non_static_lifetime(const Context& cx, syntax::TypeId ty) {
    using namespace validate_detail;
    return any_type(ty, [&cx](syntax::TypeId id, Vec<syntax::TypeId>& children) {
        const syntax::Type& t = cx.type(cx.ungrouped(id));
        if (t.kind == syntax::TypeKind::Reference) return t.lifetime.valid() && !is_static(cx, t.lifetime);
        const syntax::PathSegment* last = last_segment(cx, id);
        if (!last || last->args != syntax::ArgsKind::Angle) return false;
        for (const syntax::GenericArg& arg : cx.item.arena.args(*last)) {
            if (arg.kind == syntax::GenericArgKind::Lifetime && !is_static(cx, arg.lifetime)) return true;
            if (arg.kind == syntax::GenericArgKind::Type) children.push_back(arg.type);
        }
        return false;
    });
}

Status validate(const Context& cx, const Input& input) {
    if (input.strukt) return validate_detail::check_struct(cx, *input.strukt);
    return validate_detail::check_enum(cx, *input.enm);
}

}  // namespace qv
