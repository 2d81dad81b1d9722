// The input model: the derive's own view of the annotated struct or enum.
// It borrows the parsed item (generics, field and variant nodes, types,
// attributes) and owns its attribute records and lists.
#pragma once

#include "tt/base.hpp"
#include <string_view>

#include "derive/attr.hpp"
#include "derive/context.hpp"
#include "derive/unraw.hpp"

namespace qv {

class ParamsInScope;

enum class ContainerKind : uint8_t { Struct, TupleStruct, UnitStruct, StructVariant, TupleVariant, UnitVariant };

std::string_view to_string(ContainerKind k);
ContainerKind container_from_struct(const syntax::Fields& body);
ContainerKind container_from_variant(const syntax::Variant& node);

struct Field {
    const syntax::Field* node = nullptr;
    Attrs attrs;
    MemberUnraw member;
    syntax::TypeId ty;  // in the item's type arena
    bool mentions_type_param = false;

    static Result<Field> from_parser(const Context& cx, uint32_t position, const syntax::Field& node, const ParamsInScope& scope);
    static Result<Vec<Field>> multiple_from_parser(const Context& cx, const Vec<syntax::Field>& list, const ParamsInScope& scope);

    bool is_backtrace(const Context& cx) const;
    Span source_span() const;
    Status validate(const Context& cx) const;
};

struct Variant {
    const syntax::Variant* node = nullptr;
    Attrs attrs;
    Ident name;
    Vec<Field> fields;

    static Result<Variant> from_parser(const Context& cx, const syntax::Variant& node, const ParamsInScope& scope);

    const Field* from_field() const;
    const Field* source_field() const;
    const Field* backtrace_field(const Context& cx) const;
    const Field* distinct_backtrace_field(const Context& cx) const;
    Status validate(const Context& cx) const;
};

struct Struct {
    Attrs attrs;
    Ident name;
    const syntax::Generics* generics = nullptr;
    Vec<Field> fields;

    static Result<Struct> from_parser(const Context& cx);

    const Field* from_field() const;
    const Field* source_field() const;
    const Field* backtrace_field(const Context& cx) const;
    const Field* distinct_backtrace_field(const Context& cx) const;
    Status validate(const Context& cx) const;
};

struct Enum {
    Attrs attrs;
    Ident name;
    const syntax::Generics* generics = nullptr;
    Vec<Variant> variants;

    static Result<Enum> from_parser(const Context& cx);

    bool has_display() const;
    bool has_source() const;
    bool has_backtrace(const Context& cx) const;
    Status validate(const Context& cx) const;
};

// Field roles over one field list; each gives the first field that plays the
// role, or nothing.
// The first `#[from]` field.
const Field* from_field(const Vec<Field>& fields);
// The first `#[from]` or `#[source]` field, else the first field named `source`.
const Field* source_field(const Vec<Field>& fields);
// The first `#[backtrace]` field, else the first field of a backtrace type.
const Field* backtrace_field(const Context& cx, const Vec<Field>& fields);
// The backtrace field unless it is the from field itself.
const Field* distinct_backtrace_field(const Field& backtrace_field, const Field* from_field);
// A path type whose last segment is `Backtrace` without arguments.
bool type_is_backtrace(const Context& cx, syntax::TypeId ty);

// A struct or an enum; unions are refused while it is built.
struct Input {
    Opt<Struct> strukt;
    Opt<Enum> enm;

    static Result<Input> from_parser(const Context& cx);
    Status validate(const Context& cx) const;
};

}  // namespace qv
