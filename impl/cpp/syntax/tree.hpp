// The syntax tree of a derive input. Every node records the token range it
// was read from in the input stream, so it renders back to exactly the tokens,
// spacing and spans the user wrote. Types live in an arena and refer to each
// other by id, so deep types never make deep destructor chains.
#pragma once

#include <cstdint>

#include "tt/base.hpp"
#include "tt/id.hpp"
#include "tt/tt.hpp"

namespace qv::syntax {

// Node positions are ids of entries of the input stream.
using Range = TokenRange;

// A type in the item's arena.
using TypeId = Id<struct TypeTag>;

class SyntaxArena;

// A read-only view of consecutive arena entries.
template <class T>
class Slice {
public:
    Slice(const T* data, size_t size) : data_(data), size_(size) {}
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T& back() const { return data_[size_ - 1]; }

private:
    const T* data_;
    size_t size_;
};

// Consecutive entries of one of the arena's lists, read through the arena.
template <class T>
class Run {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    friend class SyntaxArena;
    uint32_t begin_ = 0;
    uint32_t count_ = 0;
};

// The deepest type nesting the parser accepts: a type inside a type ... inside
// a field's type, counted from the field's type at 0. Deeper input gives a
// "nesting too deep" error. The compiler itself accepts a few thousand levels
// (its own stack ends a little above 4,000), and the engine runs on the
// compiler's thread, so the parser and every walk over a type tree must stay
// within a bounded stack up to this depth.
constexpr int kMaxDepth = 2500;

// clang-format off
enum class TypeKind : uint8_t {
    Path, Reference, Ptr, Slice, Array, Tuple, BareFn, TraitObject, ImplTrait, Never, Infer, Macro, Paren, Group,
};
// clang-format on

enum class ArgsKind : uint8_t { None, Angle, Paren };

enum class GenericArgKind : uint8_t { Lifetime, Type, Const, AssocType, AssocConst, Constraint };

struct GenericArg {
    GenericArgKind kind = GenericArgKind::Type;
    Range range;
    TypeId type;       // Type: the argument; AssocType: the bound type
    TokenId lifetime;  // Lifetime: the name identifier
};

struct PathSegment {
    TokenId ident;
    ArgsKind args = ArgsKind::None;
    Range args_range;            // the argument list with its delimiters
    Run<GenericArg> angle_args;  // Angle: the arguments
};

struct Path {
    bool leading_colon = false;
    Run<PathSegment> segments;
    Range range;
};

struct Type {
    TypeKind kind = TypeKind::Path;
    Range range;
    // Path: optional qualified self `<qself as ...>::`
    TypeId qself;
    Path path;
    // Reference: the lifetime name identifier, if written.
    TokenId lifetime;
    // Reference, Ptr, Slice, Array, Paren, Group: the element type.
    TypeId elem;
    // Tuple: its element types.
    Run<TypeId> elems;
};

// The types of an item and the path segments and generic arguments inside
// them. Nodes are added bottom-up: a node's children are in the arena first.
class SyntaxArena {
public:
    const Type& type(TypeId t) const { return types_.at(t.index()); }
    Slice<PathSegment> segments(const Path& p) const { return run(segments_, p.segments); }
    Slice<GenericArg> args(const PathSegment& s) const { return run(args_, s.angle_args); }
    Slice<TypeId> elems(const Type& tuple) const { return run(elems_, tuple.elems); }

    TypeId push(const Type& t) {
        types_.push_back(t);
        return TypeId(static_cast<uint32_t>(types_.size() - 1));
    }
    Run<PathSegment> push(const Vec<PathSegment>& list) { return append(segments_, list); }
    Run<GenericArg> push(const Vec<GenericArg>& list) { return append(args_, list); }
    Run<TypeId> push(const Vec<TypeId>& list) { return append(elems_, list); }

private:
    template <class T>
    static Slice<T> run(const Vec<T>& all, Run<T> r) {
        if (r.begin_ + r.count_ > all.size()) out_of_range();
        return Slice<T>(all.data() + r.begin_, r.count_);
    }
    template <class T>
    static Run<T> append(Vec<T>& all, const Vec<T>& list) {
        Run<T> r;
        r.begin_ = static_cast<uint32_t>(all.size());
        r.count_ = static_cast<uint32_t>(list.size());
        for (const T& v : list) all.push_back(v);
        return r;
    }

    Vec<Type> types_;
    Vec<PathSegment> segments_;
    Vec<GenericArg> args_;
    Vec<TypeId> elems_;
};

struct Attribute {
    Range range;           // from `#` to `]`
    TokenId pound;         // `#`
    TokenId bracket;       // the bracket group's Open
    TokenId close;         // the bracket group's Close
    Range path;            // the attribute's path
    TokenId single_ident;  // the path when it is one plain identifier
    enum class Meta : uint8_t { Path, List, NameValue } meta = Meta::Path;
    TokenId after_path;  // List: the group's Open; NameValue: the `=`; Path: what follows the path
};

enum class ParamKind : uint8_t { Lifetime, Type, Const };

struct GenericParam {
    ParamKind kind = ParamKind::Type;
    Range range;  // the whole parameter, attributes included
    Range attrs;
    TokenId name;         // the identifier (for a lifetime, the name after `'`)
    Range name_tokens;    // the name as written: `T`, `N`, `'a`
    Range head;           // the parameter without its default: attrs, `const`, name, bounds
    Range default_value;  // `= ...` without the `=`, or empty
};

struct WhereClause {
    bool present = false;
    TokenId where_tok;
    Vec<Range> predicates;
    Range range;  // predicates with their commas (without `where`)
    bool trailing_comma = false;
};

struct Generics {
    bool has_params = false;  // written `<...>`
    TokenId lt, gt;
    Vec<GenericParam> params;
    WhereClause where_clause;
};

enum class FieldsKind : uint8_t { Named, Unnamed, Unit };

struct Field {
    Vec<Attribute> attrs;
    Range vis;
    TokenId ident;  // named fields only
    TypeId ty;
    Range range;
};

struct Fields {
    FieldsKind kind = FieldsKind::Unit;
    Range range;  // the delimited group, if any
    Vec<Field> list;
};

struct Variant {
    Vec<Attribute> attrs;
    TokenId ident;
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
    TokenId keyword;  // `struct`, `enum` or `union`
    TokenId ident;
    Generics generics;
    DataKind kind = DataKind::Struct;
    Fields fields;          // Struct and Union
    Vec<Variant> variants;  // Enum
    Range range;            // the whole item

    const TokenStream& ts() const { return *tokens; }
    const Type& type(TypeId t) const { return arena.type(t); }
};

}  // namespace qv::syntax
