/*
 * Builds the derive's model from the parsed item, top down: `Input::build` picks the struct or the
 * enum, which reads its own attributes, sets up the type-parameter scope and then builds its
 * variants and fields. The first failing attribute stops the build, and its status is passed up
 * unchanged. Nodes and generics are held as pointers into the parsed item, so the item must
 * outlive the model.
 */
#include "derive/model/model.hpp"

#include "derive/model/names.hpp"
#include "derive/model/scope.hpp"

namespace qv {

Str to_string(ContainerKind k) {
    switch (k) {
        case ContainerKind::Struct: return "struct";
        case ContainerKind::TupleStruct: return "tuple struct";
        case ContainerKind::UnitStruct: return "unit struct";
        case ContainerKind::StructVariant: return "struct variant";
        case ContainerKind::TupleVariant: return "tuple variant";
        case ContainerKind::UnitVariant: return "unit variant";
    }
    return "";
}

namespace model_detail {
namespace {

// The shared choice behind both container functions: the caller supplies its three names, and the
// shape of the field list selects one.
ContainerKind kind_of(syntax::FieldsKind k, ContainerKind named, ContainerKind tuple, ContainerKind unit) {
    switch (k) {
        case syntax::FieldsKind::Named: return named;
        case syntax::FieldsKind::Unnamed: return tuple;
        case syntax::FieldsKind::Unit: return unit;
    }
    return unit;
}

}  // namespace
}  // namespace model_detail

ContainerKind container_from_struct(const syntax::Fields& body) {
    return model_detail::kind_of(body.kind, ContainerKind::Struct, ContainerKind::TupleStruct,
                                 ContainerKind::UnitStruct);
}

ContainerKind container_from_variant(const syntax::Variant& node) {
    return model_detail::kind_of(node.fields.kind, ContainerKind::StructVariant, ContainerKind::TupleVariant,
                                 ContainerKind::UnitVariant);
}

// The attributes come last, so a field whose attributes fail still has its node, member, type and
// id filled in.
Status Field::build(const Context& cx, const syntax::Field& node, FieldId id, const ParamsInScope& scope, Field& out) {
    out.node = &node;
    // A tuple field is known by its position: the third one gets member 2, and so the binding
    // `_2`.
    out.member = node.ident.valid() ? MemberUnraw::named(IdentUnraw(cx.ts().ident(node.ident)))
                                    : MemberUnraw::unnamed(id.index(), Span::call_site());
    out.ty = node.ty;
    out.mentions_type_param = scope.intersects(cx, node.ty);
    out.id = id;
    return get_into(cx, node.attrs, out.attrs);
}

Status FieldList::build(const Context& cx, const Vec<syntax::Field>& list, const ParamsInScope& scope, FieldList& out) {
    out.fields.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // The element is added before it is built, so a field that fails stays in the list as its
        // last entry.
        out.fields.push_back({});
        QV_TRY(Field::build(cx, list[i], FieldId(static_cast<uint32_t>(i)), scope, out.fields.back()));
    }
    return {};
}

// Leaves `attrs` as written on the variant; `Enum::build` adds what comes from the enum
// afterwards.
Status Variant::build(const Context& cx, const syntax::Variant& node, const ParamsInScope& scope, Variant& out) {
    out.node = &node;
    out.name = cx.ts().ident(node.ident);
    QV_TRY(get_into(cx, node.attrs, out.attrs));
    return FieldList::build(cx, node.fields.list, scope, out);
}

Status Struct::build(const Context& cx, Struct& out) {
    const syntax::DeriveInput& item = cx.item;
    out.name = cx.ts().ident(item.ident);
    out.generics = &item.generics;
    QV_TRY(get_into(cx, item.attrs, out.attrs));
    ParamsInScope scope(cx, item.generics);
    return FieldList::build(cx, item.fields.list, scope, out);
}

Status Enum::build(const Context& cx, Enum& out) {
    const syntax::DeriveInput& item = cx.item;
    out.name = cx.ts().ident(item.ident);
    out.generics = &item.generics;
    // The enum's attributes must be complete before the loop, because each variant inherits from
    // them as soon as it is built.
    QV_TRY(get_into(cx, item.attrs, out.attrs));
    ParamsInScope scope(cx, item.generics);
    out.variants.reserve(item.variants.size());
    for (const syntax::Variant& node : item.variants) {
        out.variants.push_back({});
        if (Status read = Variant::build(cx, node, scope, out.variants.back()); !read) {
            // Unlike a failed field, a failed variant is removed: it may lack fields and has not
            // inherited anything yet.
            out.variants.pop_back();
            return read;
        }
        out.variants.back().attrs.inherit(out.attrs);
    }
    return {};
}

Ident Field::binding() const {
    // Generated names resolving at the call site: no item of the user's
    // scope can capture the pattern, and the body reaches them wherever the
    // field's name was written.
    return Ident{field_binding_name(member), false, member.span().resolved_at(Span::call_site())};
}

Status Input::build(const Context& cx, Input& out) {
    const syntax::DeriveInput& item = cx.item;
    switch (item.kind) {
        case syntax::DataKind::Struct: {
            // Built in a local, so `out.strukt` stays unset on failure. The enum is built in place
            // instead, which keeps its finished variants when a later one fails.
            Struct s;
            QV_TRY(Struct::build(cx, s));
            out.strukt = std::move(s);
            return {};
        }
        case syntax::DataKind::Enum: return Enum::build(cx, out.enm.emplace());
        // A union is refused before its attributes are read, with an error over the whole item.
        case syntax::DataKind::Union: break;
    }
    return cx.error_over(item.range, "union as errors are not supported");
}

}  // namespace qv
