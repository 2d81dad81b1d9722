// The where-clause bounds the generators infer for generic fields.
#pragma once

#include "derive/context.hpp"
#include "derive/model/text_index.hpp"
#include "derive/pass/fmt_traits.hpp"
#include "tt/base.hpp"
#include "tt/str.hpp"

namespace qv {

class InferredBounds {
public:
    InferredBounds() = default;
    void insert(const TokenStream& ty, const TokenStream& bound);
    // A formatting trait on a reference (`&'a mut X`, `&&X`, in invisible
    // groups or not) is recorded on the referent `X`: a reference has each
    // of these traits exactly when its referent has it, and always has
    // `Pointer`, which needs no bound. A bound on the reference itself would
    // tie every borrow the body formats to its lifetime.
    void insert(const TokenStream& ty, Trait bound);
    // `Error` (or `Error + 'static`) on a shared reference is recorded on its
    // referent in the same way: `&X` is an error exactly when `X` is, and a
    // source, which borrows for `'static` only, is `'static` exactly when `X`
    // is; `&mut X` is no error and stays.
    void insert_error(const TokenStream& ty, const TokenStream& bound);
    // The item's where clause followed by the collected predicates; nothing
    // when there is no predicate at all.
    TokenStream augment_where_clause(const Context& cx, const syntax::Generics& generics) const;

private:
    // One entry per type, in first-insertion order, keyed by the type's text.
    struct Entry {
        String type_text;
        TokenStream type;  // the tokens of the first insertion
        Vec<String> bound_texts;
        Vec<TokenStream> bounds;
    };
    Vec<Entry> bounds_by_type_;
    TextIndex index_;  // entries by type text
};

}  // namespace qv
