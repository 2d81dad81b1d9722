// The syntax tree of a derive input. Every node records the token range it
// was read from in the input stream, so it renders back to exactly the tokens,
// spacing and spans the user wrote. Types live in an arena and refer to each
// other by index, so deep types never make deep destructor chains.
#pragma once

#include <cstdint>
#include "tt/base.hpp"

#include "tt/tt.hpp"

namespace qv::syntax {

struct Range {
    uint32_t b = 0;
    uint32_t e = 0;
    bool empty() const { return b >= e; }
};

constexpr uint32_t kNone = UINT32_MAX;

// The deepest type nesting the parser accepts: a type inside a type ... inside
// a field's type, counted from the field's type at 0. Deeper input gives a
// "nesting too deep" error. The compiler itself accepts a few thousand levels
// (its own stack ends a little above 4,000), and the engine runs on the
// compiler's thread, so the parser and every walk over a type tree must stay
// within a bounded stack up to this depth.
constexpr int kMaxDepth = 2500;

enum class TypeKind : uint8_t {
    Path, Reference, Ptr, Slice, Array, Tuple, BareFn, TraitObject, ImplTrait, Never, Infer, Macro, Paren, Group,
};

enum class ArgsKind : uint8_t { None, Angle, Paren };

enum class GenericArgKind : uint8_t { Lifetime, Type, Const, AssocType, AssocConst, Constraint };

struct GenericArg {
    GenericArgKind kind = GenericArgKind::Type;
    Range range;
    uint32_t type = kNone;      // Type: the argument; AssocType: the bound type
    uint32_t lifetime = kNone;  // Lifetime: index of the name identifier
};

struct PathSegment {
    uint32_t ident = kNone;  // token index
    ArgsKind args = ArgsKind::None;
    Range args_range;        // the argument list with its delimiters
    uint32_t arg_begin = 0;  // Angle: into SyntaxArena::args
    uint32_t arg_count = 0;
};

struct Path {
    bool leading_colon = false;
    uint32_t seg_begin = 0;  // into SyntaxArena::segments
    uint32_t seg_count = 0;
    Range range;
};

struct Type {
    TypeKind kind = TypeKind::Path;
    Range range;
    // Path: optional qualified self `<qself as ...>::`
    uint32_t qself = kNone;
    Path path;
    // Reference: index of the lifetime name identifier, or kNone.
    uint32_t lifetime = kNone;
    // Reference, Ptr, Slice, Array, Paren, Group: the element type.
    uint32_t elem = kNone;
    // Tuple: its element types, into SyntaxArena::elems.
    uint32_t elem_begin = 0;
    uint32_t elem_count = 0;
};

struct SyntaxArena {
    Vec<Type> types;
    Vec<PathSegment> segments;
    Vec<GenericArg> args;
    Vec<uint32_t> elems;
};

struct Attribute {
    Range range;           // from `#` to `]`
    uint32_t pound = 0;    // index of `#`
    uint32_t bracket = 0;  // index of the bracket group's Open
    Range path;            // the attribute's path
    uint32_t single_ident = kNone;  // the path when it is one plain identifier
    enum class Meta : uint8_t { Path, List, NameValue } meta = Meta::Path;
    uint32_t after_path = 0;  // List: the group's Open; NameValue: the `=`
};

enum class ParamKind : uint8_t { Lifetime, Type, Const };

struct GenericParam {
    ParamKind kind = ParamKind::Type;
    Range range;           // the whole parameter, attributes included
    Range attrs;
    uint32_t name = 0;     // identifier index (for a lifetime, the name after `'`)
    Range head;            // the parameter without its default: attrs, `const`, name, bounds
    Range default_value;   // `= ...` without the `=`, or empty
};

struct WhereClause {
    bool present = false;
    uint32_t where_tok = 0;
    Vec<Range> predicates;
    Range range;  // predicates with their commas (without `where`)
    bool trailing_comma = false;
};

struct Generics {
    bool has_params = false;  // written `<...>`
    uint32_t lt = 0, gt = 0;
    Vec<GenericParam> params;
    WhereClause where_clause;
};

enum class FieldsKind : uint8_t { Named, Unnamed, Unit };

struct Field {
    Vec<Attribute> attrs;
    Range vis;
    uint32_t ident = kNone;
    uint32_t ty = kNone;  // into SyntaxArena::types
    Range range;
};

struct Fields {
    FieldsKind kind = FieldsKind::Unit;
    Range range;  // the delimited group, if any
    Vec<Field> list;
};

struct Variant {
    Vec<Attribute> attrs;
    uint32_t ident = 0;
    Fields fields;
    Range discriminant;  // the expression after `=`, verbatim
    Range range;
};

enum class DataKind : uint8_t { Struct, Enum, Union };

struct DeriveInput {
    const TokenStream* tokens = nullptr;
    SyntaxArena arena;
    Vec<Attribute> attrs;
    Range vis;
    uint32_t keyword = 0;  // `struct`, `enum` or `union`
    uint32_t ident = 0;
    Generics generics;
    DataKind kind = DataKind::Struct;
    Fields fields;                  // Struct and Union
    Vec<Variant> variants;  // Enum
    Range range;                    // the whole item

    const TokenStream& ts() const { return *tokens; }
    const Type& type(uint32_t i) const { return arena.types[i]; }
};

}  // namespace qv::syntax
