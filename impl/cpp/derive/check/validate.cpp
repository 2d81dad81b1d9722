/*
 * Applies the attribute rules to a finished model without changing it. Control goes from the
 * container's own attributes, through the demands of `transparent`, to the field list as a whole
 * and then to its single fields; an enum repeats this for each variant. Which attribute may stand
 * where, and which pairs exclude each other, comes from `kAttrRules` and `kAttrConflicts`, so the
 * order of those tables also decides which error is seen when several apply.
 */
#include "derive/check/validate.hpp"

#include "derive/model/roles.hpp"
#include "derive/model/types.hpp"

namespace qv {

namespace validate_detail {
namespace {

// The token holds the name without its quote, so `'static` is compared as `static`.
bool is_static(const Context& cx, TokenId lifetime_name) { return cx.ts().text(lifetime_name) == "static"; }

// The attribute is dereferenced unchecked, which relies on `marked_source_field` giving only
// fields that carry `#[source]`.
Status check_transparent_source(const Context& cx, const FieldList& list, const char* text) {
    if (const Field* f = marked_source_field(list)) return attr_error(cx, *f->attrs.source->attribute, text);
    return {};
}

// The second message of a `From` conversion that cannot fill every field: at
// the first field that is neither the from field nor the backtrace it fills.
Error extra_from_field_error(const Context& cx, const FieldList& list, const Field& from) {
    // The list holds at least `from`, so taking its first field as the fallback is valid. With a
    // from field, a `Backtrace` field and then `code`, the loop skips the first two by id and
    // points at `code`.
    const Field* backtrace = backtrace_field(cx, list);
    const Field* extra = &list.fields[0];
    for (const Field& f : list.fields)
        if (f.id != from.id && (!backtrace || f.id != backtrace->id)) {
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
    // Only rules placed on `Field` are refused here. Misplacement is checked over the whole table
    // before any conflict is looked at.
    for (const AttrRule& r : kAttrRules)
        if (const syntax::Attribute* a = attrs.find(r.kind); a && r.place == AttrPlace::Field)
            return attr_error(cx, *a, r.misplaced);
    // The error sits on the attribute the table calls `second`, whichever of the two was written
    // first.
    for (const AttrConflict& c : kAttrConflicts)
        if (const syntax::Attribute* second = attrs.find(c.second); second && attrs.find(c.first))
            return attr_error(cx, *second, c.message);
    return {};
}

// The rules for one field list taken as a whole: no attribute twice, then
// the from field's.
Status check_field_attrs(const Context& cx, const FieldList& list) {
    // Per kind of field attribute, whether a field had it.
    bool seen[sizeof(kAttrRules) / sizeof(kAttrRules[0])] = {};
    // Fields are the outer loop, so the earliest offending field is reported, and for a duplicate
    // it is the later field's attribute.
    for (const Field& f : list.fields) {
        for (const AttrRule& r : kAttrRules) {
            const syntax::Attribute* a = f.attrs.find(r.kind);
            if (!a) continue;
            // `TopInList` attributes are refused here, ahead of the from and source rules; those
            // placed on `Top` wait for `check_field`.
            if (r.place == AttrPlace::TopInList) return attr_error(cx, *a, r.misplaced);
            if (r.place != AttrPlace::Field) continue;
            // The array has one slot per rule but is indexed by kind, so every kind used in the
            // table must have a value below the number of rules.
            if (seen[static_cast<size_t>(r.kind)]) return attr_error(cx, *a, r.duplicate);
            seen[static_cast<size_t>(r.kind)] = true;
        }
    }
    const Field* from = from_field(list);
    const Field* marked_source = marked_source_field(list);
    // Both marks may sit on the same field; the two members are compared so that only marks on
    // different fields fail.
    if (from && marked_source && from->member != marked_source->member)
        return attr_error(cx, *from->attrs.from->attribute,
                          "#[from] is only supported on the source field, not any other field");
    if (from) {
        // The from field, and a backtrace field beside it.
        const Field* marked_backtrace = marked_backtrace_field(list);
        // A marked backtrace field decides alone, and if it is the from field itself it adds no
        // room. So a from field with a separate `Backtrace` field may have two fields in all,
        // while a from field that is also marked `#[backtrace]` must be the only one.
        const bool with_backtrace =
            marked_backtrace ? marked_backtrace->member != from->member : backtrace_typed_field(cx, list) != nullptr;
        if (list.fields.size() > (with_backtrace ? 2u : 1u)) {
            Error error = attr_error(cx, *from->attrs.from->attribute,
                                     "deriving From requires no fields other than source and backtrace");
            // The second message is attached to the first, so one failure points at both the
            // attribute and the field that stands in the way.
            error.combine(extra_from_field_error(cx, list, *from));
            return error;
        }
    }
    const Field* source = attributed_source_field(list);
    if (source && contains_non_static_lifetime(cx, source->ty))
        return cx.error_over(cx.type(source->ty).range,
                             "non-static lifetimes are not allowed in the source of an error, because "
                             "std::error::Error requires the source is dyn Error + 'static");
    return {};
}

// A field's own rule: no attribute that belongs on top (but those the field
// list reports).
Status check_field(const Context& cx, const Field& f) {
    // This covers `Top` alone. It depends on `check_field_attrs` having run before, as that is
    // where `TopInList` is caught.
    for (const AttrRule& r : kAttrRules)
        if (const syntax::Attribute* a = f.attrs.find(r.kind); a && r.place == AttrPlace::Top)
            return attr_error(cx, *a, r.misplaced);
    return {};
}

Status check_struct(const Context& cx, const Struct& s) {
    QV_TRY(check_non_field_attrs(cx, s.attrs));
    if (s.attrs.transparent) {
        // The count is tested before the field list rules, so a transparent struct with two fields
        // gets this message and not one about its fields.
        if (s.fields.size() != 1)
            return attr_error(cx, *s.attrs.transparent->attribute, "#[error(transparent)] requires exactly one field");
        QV_TRY(check_transparent_source(cx, s, "transparent error struct can't contain #[source]"));
    }
    // `not_on_struct` is both flag and message: null means that the attribute is allowed on a
    // struct.
    for (const AttrRule& r : kAttrRules)
        if (const syntax::Attribute* a = s.attrs.find(r.kind); a && r.not_on_struct)
            return attr_error(cx, *a, r.not_on_struct);
    QV_TRY(check_field_attrs(cx, s));
    for (const Field& f : s.fields) QV_TRY(check_field(cx, f));
    return {};
}

Status check_variant(const Context& cx, const Variant& v) {
    QV_TRY(check_non_field_attrs(cx, v.attrs));
    if (v.attrs.transparent) {
        // The error covers the whole variant, where the struct check points at the attribute.
        if (v.fields.size() != 1)
            return cx.error_over(v.node->range, "#[error(transparent)] requires exactly one field");
        QV_TRY(check_transparent_source(cx, v, "transparent variant can't contain #[source]"));
    }
    QV_TRY(check_field_attrs(cx, v));
    for (const Field& f : v.fields) QV_TRY(check_field(cx, f));
    return {};
}

Status check_enum(const Context& cx, const Enum& e) {
    QV_TRY(check_non_field_attrs(cx, e.attrs));
    // The answer concerns the enum as a whole and is the same for each variant, so it is taken
    // once.
    const bool display = has_display(e);
    for (const Variant& v : e.variants) {
        QV_TRY(check_variant(cx, v));
        // Once the enum has a display, each variant must have one too; without it, a bare variant
        // passes. The variant's own rules come first, so a misplaced attribute is reported before
        // a missing display.
        if (display && !v.attrs.any_inherited())
            return cx.error_over(v.node->range, "missing #[error(\"...\")] display attribute");
    }
    return {};
}

}  // namespace
}  // namespace validate_detail

bool contains_non_static_lifetime(const Context& cx, syntax::TypeId ty) {
    using namespace validate_detail;
    // The callback judges one type and pushes the types to look at next. For `Box<Wrap<&'a str>>`
    // it pushes `Wrap<&'a str>`, then `&'a str`, whose lifetime gives true.
    return any_type(ty, [&cx](syntax::TypeId id, Vec<syntax::TypeId>& children) {
        const syntax::Type& t = cx.type(cx.ungrouped(id));
        // A reference is decided by its own lifetime alone: an omitted one counts as no finding,
        // and the type behind it is not pushed.
        if (t.kind == syntax::TypeKind::Reference) return t.lifetime.valid() && !is_static(cx, t.lifetime);
        const syntax::PathSegment* last = last_segment(cx, id);
        // Types without a path segment, and paths whose arguments are not in angle brackets, end
        // the search on their branch.
        if (!last || last->args != syntax::ArgsKind::Angle) return false;
        for (const syntax::GenericArg& arg : cx.item.arena.args(*last)) {
            if (arg.kind == syntax::GenericArgKind::Lifetime && !is_static(cx, arg.lifetime)) return true;
            if (arg.kind == syntax::GenericArgKind::Type) children.push_back(arg.type);
        }
        return false;
    });
}

// The input must hold a struct or an enum: without a struct the enum is dereferenced unchecked, so
// this may run only after the model was built successfully.
Status validate(const Context& cx, const Input& input) {
    if (input.strukt) return validate_detail::check_struct(cx, *input.strukt);
    return validate_detail::check_enum(cx, *input.enm);
}

}  // namespace qv
