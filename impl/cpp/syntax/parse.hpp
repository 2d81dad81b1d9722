// The parser of derive inputs and of the syntax pieces the derive reads on its
// own (types, paths, attribute arguments). Expressions are kept as verbatim
// token runs: this is a reduced parser.
#pragma once

#include "syntax/cursor.hpp"
#include "syntax/error.hpp"
#include "syntax/tree.hpp"

namespace qv::syntax {

// Parses a whole `struct`, `enum` or `union` item. The result refers to
// `tokens`, which must outlive it.
Result<DeriveInput> parse_derive_input(const TokenStream& tokens);

// A type; `allow_plus` is false where `+` ends the type (after `&`, `as`).
// Returns the type's id in `arena`. `depth` is the nesting of the
// type at the cursor; a type nested more than `kMaxDepth` deep is an error.
Result<TypeId> parse_type(Cursor& c, SyntaxArena& arena, bool allow_plus = true, int depth = 0);

// A path in expression position: optional `<T as Tr>::` prefix, optional
// leading `::`, segments with optional `::<...>` arguments.
Result<Range> parse_expr_path(Cursor& c, SyntaxArena& arena);

// `::<...>` generic arguments, if the next tokens are `::<`.
Status parse_turbofish(Cursor& c, SyntaxArena& arena);

// Outer attributes `#[...]` at the cursor.
Result<Vec<Attribute>> parse_outer_attrs(Cursor& c);

// The generic parameter list `<...>` (if any) and, separately, a where clause.
Result<Generics> parse_generics(Cursor& c, SyntaxArena& arena);
Status parse_where_clause(Cursor& c, SyntaxArena& arena, WhereClause& out);

// Impl splitting of an item's generics.
// `<` parameters with bounds, without defaults `>`; nothing without parameters.
void impl_generics_to(const TokenStream& ts, const Generics& g, TokenStream& out);
// `<` parameter names `>`; nothing without parameters.
void ty_generics_to(const TokenStream& ts, const Generics& g, TokenStream& out);
// `where` and the predicates as written; nothing when there are none.
void where_clause_to(const TokenStream& ts, const WhereClause& w, TokenStream& out);

// Tokens of a node range.
inline void range_to(const TokenStream& ts, Range r, TokenStream& out) { out.append_range(ts, r); }

}  // namespace qv::syntax
