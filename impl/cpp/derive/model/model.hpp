// The input model: the derive's own view of the annotated struct or enum,
// plain data built by model.cpp and checked by check/validate.cpp. It borrows the
// parsed item (generics, field and variant nodes, types, attributes) and owns
// its attribute records and lists. Each part is built the one way,
// `T::build(cx, ..., out)`, into an empty `out`, with a Status for the
// attribute that fails.
#pragma once

#include "derive/context.hpp"
#include "derive/model/attr.hpp"
#include "derive/model/unraw.hpp"
#include "tt/base.hpp"
#include "tt/str.hpp"

namespace qv {

class ParamsInScope;

enum class ContainerKind : uint8_t { Struct, TupleStruct, UnitStruct, StructVariant, TupleVariant, UnitVariant };

Str to_string(ContainerKind k);
ContainerKind container_from_struct(const syntax::Fields& body);
ContainerKind container_from_variant(const syntax::Variant& node);

// A field's position in its struct's or variant's list, which is also a
// tuple field's member. An invalid id stands for no field.
using FieldId = Id<struct FieldTag>;

struct Field {
    const syntax::Field* node = nullptr;
    Attrs attrs;
    MemberUnraw member;
    syntax::TypeId ty;  // in the item's type arena
    bool mentions_type_param = false;
    FieldId id;

    // The field `node`, at position `id` of its list.
    static Status build(const Context& cx, const syntax::Field& node, FieldId id, const ParamsInScope& scope,
                        Field& out);

    // The local a display body binds the field to, at the member's span:
    // `__self_name`, or `_N` for a positional field.
    Ident binding() const;
};

// A struct's or a variant's fields.
struct FieldList {
    Vec<Field> fields;

    const Field& operator[](FieldId id) const { return fields[id.index()]; }

    // The fields of `list`. After an error, `out` holds the fields up to the
    // one whose attributes failed.
    static Status build(const Context& cx, const Vec<syntax::Field>& list, const ParamsInScope& scope, FieldList& out);
};

struct Variant : FieldList {
    const syntax::Variant* node = nullptr;
    Attrs attrs;
    Ident name;

    // The variant of `node`.
    static Status build(const Context& cx, const syntax::Variant& node, const ParamsInScope& scope, Variant& out);
};

struct Struct : FieldList {
    Attrs attrs;
    Ident name;
    const syntax::Generics* generics = nullptr;

    // The struct of the item.
    static Status build(const Context& cx, Struct& out);
};

struct Enum {
    Attrs attrs;
    Ident name;
    const syntax::Generics* generics = nullptr;
    Vec<Variant> variants;

    // The enum of the item. After an error, `out` holds the variants before
    // the one whose attributes failed.
    static Status build(const Context& cx, Enum& out);
};

// A struct or an enum; unions are refused while it is built.
struct Input {
    Opt<Struct> strukt;
    Opt<Enum> enm;

    // The model of the item. After an error, `out` holds what was built
    // before it: an enum's variants before the one whose attributes failed,
    // and no struct.
    static Status build(const Context& cx, Input& out);
};

}  // namespace qv
