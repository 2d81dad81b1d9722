// The where-clause bounds the generators infer for generic fields.
#pragma once

#include <cstdint>

#include "derive/context.hpp"
#include "derive/pass/fmt_traits.hpp"
#include "syntax/tree.hpp"
#include "tt/base.hpp"
#include "tt/str.hpp"
#include "tt/text_index.hpp"

namespace qv {

// One bound the generators infer: a formatting trait (`Trait`'s values come
// first), the error trait, or `'static`.
enum class Bound : uint8_t {
    Error = kTraitCount,
    Static,
};
inline Bound bound_of(Trait t) { return static_cast<Bound>(t); }

class InferredBounds {
public:
    InferredBounds() = default;
    // A formatting trait on the parsed type `ty`. On a reference (`&'a mut X`,
    // `&&X`, in invisible groups or parentheses or not) it is recorded on the
    // referent `X`: a reference has each of these traits exactly when its
    // referent has it, and always has `Pointer`, which needs no bound. A bound
    // on the reference itself would tie every borrow the body formats to its
    // lifetime.
    void insert(const Context& cx, syntax::TypeId ty, Trait bound);
    // `Error`, and `'static` when `with_static`, on the parsed type `ty`; on a
    // shared reference it is recorded on its referent in the same way: `&X` is
    // an error exactly when `X` is, and a source, which borrows for `'static`
    // only, is `'static` exactly when `X` is; `&mut X` is no error and stays.
    void insert_error(const Context& cx, syntax::TypeId ty, bool with_static);
    // A bound on a type the derive writes (`Self`), as it is written.
    void insert(const TokenStream& ty, Bound bound);
    // The item's where clause followed by the collected predicates; nothing
    // when there is no predicate at all.
    TokenStream augment_where_clause(const Context& cx, const syntax::Generics& generics) const;
    // Whether a predicate of the where clause may repeat a trait the item
    // states for the same parameter by a path that may or may not name it
    // (`fmt::Display`, `Display`), so that the impl must allow clippy's
    // `trait_duplication_in_bounds`.
    bool may_repeat_stated_bound(const Context& cx, const syntax::Generics& generics) const;

private:
    // One entry per type, in first-insertion order, keyed by the type's text;
    // its bounds in first-insertion order, each once.
    struct Entry {
        String type_text;
        TokenStream type;  // the tokens of the first insertion
        Vec<Bound> bounds;
    };
    Vec<Entry> bounds_by_type_;
    TextIndex index_;  // entries by type text
};

}  // namespace qv
