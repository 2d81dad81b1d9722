/*
 * Recursive-descent parser that turns the tokens of one Rust struct, enum or union into a
 * `DeriveInput`, and writes its generics back out. The functions share one `Cursor`, which they
 * advance by reference, and one `SyntaxArena`, which receives the types and path segments. Results
 * mostly hold token ranges into the input stream, so parts that need no structure, such as array
 * lengths and discriminants, are stepped over and kept only as ranges. Where a form cannot be told
 * from its first token, a copy of the cursor probes ahead and is assigned back only on success.
 * The first error ends the parse through `QV_TRY`.
 */
#include "syntax/parse.hpp"

#include "tt/keywords.hpp"

namespace qv::syntax {

namespace parse_detail {
namespace {

// The next token, and the end of the tokens consumed so far.
TokenId next_tok(const Cursor& c) { return token_id(c.pos()); }
// Uses the raw position, which stops right after the last consumed token, before the Close of any
// invisible group. `next_tok` skips such boundaries, so with nothing consumed the two can differ;
// places that may consume nothing build an empty range from one id instead.
TokenId end_tok(const Cursor& c) { return token_id(c.raw_pos()); }

// Reported at the token where the nesting limit was hit.
Error too_deep(const Cursor& c) { return c.error("nesting too deep"); }

bool is_keyword_like_path_start(Str s) { return s == "self" || s == "Self" || s == "super" || s == "crate"; }

// Words that cannot start a path segment in a type.
bool is_reserved_in_type(Str s) { return is_keyword(s, NotType); }

// Types, paths and bounds. One function per grammar form; `parse_type_at`
// picks the form from the next token. Nested types recurse, so the frames on
// that path stay small: a form keeps only what is live across the nested
// parse, and the checks after it live in helpers of their own.
Result<TypeId> parse_type_at(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth);
Status parse_bounds(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth);
Status parse_angle_args(Cursor& c, SyntaxArena& arena, PathSegment& seg, int depth);

// `t` over the tokens from `b` to the cursor.
TypeId push_type(const Cursor& c, SyntaxArena& arena, Type& t, TokenId b) {
    // The end is read from the cursor, so call this only once the whole form has been consumed.
    t.range = Range{b, end_tok(c)};
    return arena.push(t);
}

// Tokens up to (not including) a top-level `,` or the end of the scope.
Range verbatim_until_comma(Cursor& c) {
    // For `1 + f(2, 3), B` this covers `1 + f(2, 3)` and leaves the cursor on the second comma,
    // because the parentheses go by as one tree. If a comma or the end comes first, the range is
    // empty.
    TokenId b = next_tok(c);
    TokenId e = b;
    while (!c.eof() && !c.peek_punct(',')) {
        c.take_tree();
        e = end_tok(c);
    }
    return Range{b, e};
}

// A literal, `-` literal, `true` or `false`, consumed when present.
bool eat_literal_value(Cursor& c) {
    if (c.peek_literal()) {
        c.take_literal();
        return true;
    }
    if (c.eat_keyword("true") || c.eat_keyword("false")) return true;
    // A lone `-` is left unconsumed, and `peek_nth(1)` is null when the minus is the last token,
    // so that is tested before its kind.
    if (!c.peek_punct('-') || !c.peek_nth(1) || c.peek_nth(1)->kind != Kind::Literal) return false;
    c.eat_punct('-');
    c.take_literal();
    return true;
}

// A const generic argument or const default: literal, `-` literal, block or path.
Status parse_const_value(Cursor& c, SyntaxArena& arena, int depth) {
    if (eat_literal_value(c)) return {};
    if (c.peek_group(Delim::Brace)) {
        c.take_tree();
        return {};
    }
    // What remains must be a path, which the type parser reads. `+` is not allowed here, so it
    // stays for the caller.
    QV_TRY(parse_type_at(c, arena, false, depth + 1));
    return {};
}

// `::` when an identifier follows it: the path goes on with another segment.
bool eat_sep_before_ident(Cursor& c) {
    if (!c.peek_op("::")) return false;
    // Tried on a copy, because `::` may be followed by `<` instead; the cursor then has to stay
    // before the `::`.
    Cursor t = c;
    t.eat_op("::");
    if (!t.peek_ident()) return false;
    c = t;
    return true;
}

// One path segment identifier (keywords `self`, `Self`, `super`, `crate` allowed).
Result<TokenId> segment_ident(Cursor& c) {
    const Token* t = c.peek();
    if (!t || t->kind != Kind::Ident) return c.error("expected identifier");
    Str s = c.stream().text(c.peek_id());
    // A raw identifier such as `r#type` skips the keyword test, so it is accepted as an ordinary
    // name.
    if (!t->raw() && is_reserved_in_type(s) && !is_keyword_like_path_start(s))
        return c.error("expected identifier, found keyword `" + String(s) + "`");
    return c.take_ident();
}

// `(A, B) -> R` arguments of a segment such as `Fn(A, B) -> R`; the
// parameters are kept verbatim.
Status parse_paren_args(Cursor& c, SyntaxArena& arena, PathSegment& seg, int depth) {
    seg.args = ArgsKind::Paren;
    seg.args_range.b = next_tok(c);
    c.take_tree();
    // The return type is parsed without `+`, so in `Fn(A) -> R + Send` the `+ Send` stays for the
    // surrounding bound list. Its id is dropped, since `args_range` already spans from the `(` to
    // the end of `R`.
    if (c.eat_op("->")) QV_TRY(parse_type_at(c, arena, false, depth + 1));
    seg.args_range.e = end_tok(c);
    return {};
}

// `<...>`, `::<...>` or `(...) -> R` after a segment identifier, if present.
Status parse_segment_args(Cursor& c, SyntaxArena& arena, PathSegment& seg, int depth) {
    if (c.peek_punct('<') && !c.peek_op("<=") && !c.peek_op("<-")) return parse_angle_args(c, arena, seg, depth);
    // The two colons are separate tokens, so the `<` is tree 2. `::` before anything else is left
    // alone for `eat_sep_before_ident` to judge.
    if (c.peek_op("::") && c.peek_nth(2) && c.peek_nth(2)->is_punct('<')) {
        // `Vec::<T>` in type position
        c.eat_op("::");
        return parse_angle_args(c, arena, seg, depth);
    }
    if (c.peek_group(Delim::Paren)) return parse_paren_args(c, arena, seg, depth);
    return {};
}

// Path in type position (also used for trait bounds): generic arguments with
// optional `::` before `<`, and parenthesised `Fn(A) -> B` arguments.
Status parse_type_path(Cursor& c, SyntaxArena& arena, Path& path, int depth) {
    path.range.b = next_tok(c);
    path.leading_colon = c.eat_op("::");
    // Nested paths push their segments first; this path's go in one run after.
    Vec<PathSegment> segs;
    // `segs` is local to this call, so the reference to its last element stays valid while nested
    // paths are parsed. `::std::vec::Vec<T>` sets `leading_colon` and gives three segments, with
    // `<T>` on the last.
    do {
        segs.push_back(PathSegment{});
        QV_TRY_ASSIGN(segs.back().ident, segment_ident(c));
        QV_TRY(parse_segment_args(c, arena, segs.back(), depth));
    } while (eat_sep_before_ident(c));
    path.segments = arena.push(segs);
    path.range.e = end_tok(c);
    return {};
}

// A const argument: literal, `-` literal, `true`, `false` or block.
bool peek_const_arg(const Cursor& c) {
    return c.peek_literal() || c.peek_group(Delim::Brace) || c.peek_keyword("true") || c.peek_keyword("false") ||
           (c.peek_punct('-') && c.peek_nth(1) && c.peek_nth(1)->kind == Kind::Literal);
}

// Whether a type just parsed as a generic argument can be the name of an
// associated item binding (`Item = T`, `Item<'a> = T`, `Item: Bound`).
bool is_binding_name(const SyntaxArena& arena, TypeId ty) {
    // Rejects what cannot be a binding name: `a::B`, `::B`, `<T as X>::B`, `Fn(A)` and `A + B`.
    // Angle arguments are allowed, for names such as `Item<'a>`.
    const Type& t = arena.type(ty);
    return t.kind == TypeKind::Path && !t.qself.valid() && !t.path.leading_colon && t.path.segments.size() == 1 &&
           arena.segments(t.path)[0].args != ArgsKind::Paren;
}

// The rest of a binding after its name: `= T`, `= 3` or `: Bounds`; a plain
// type argument otherwise.
Status parse_binding_rest(Cursor& c, SyntaxArena& arena, GenericArg& a, int depth) {
    if (!is_binding_name(arena, a.type)) return {};
    // The name was parsed as a type into `a.type`, which is replaced or cleared below; the name
    // itself then survives only in `a.range`. `Item = u8` ends up as AssocType with the type `u8`,
    // while `N = 3` becomes AssocConst with no type.
    if (c.peek_eq()) {
        c.eat_punct('=');
        // A `-` with no literal behind it also goes this way, so that it fails in the const
        // parser. A named constant as in `N = MAX` looks like a type and is recorded as AssocType.
        if (peek_const_arg(c) || c.peek_punct('-')) {
            a.kind = GenericArgKind::AssocConst;
            a.type = TypeId();
            return parse_const_value(c, arena, depth);
        }
        a.kind = GenericArgKind::AssocType;
        QV_TRY_ASSIGN(a.type, parse_type_at(c, arena, true, depth + 1));
        return {};
    }
    if (c.peek_punct(':') && !c.peek_op("::")) {
        c.eat_punct(':');
        a.kind = GenericArgKind::Constraint;
        a.type = TypeId();
        return parse_bounds(c, arena, true, depth);
    }
    return {};
}

// One generic argument: lifetime, const value, type or binding.
Status parse_generic_arg(Cursor& c, SyntaxArena& arena, GenericArg& a, int depth) {
    a.range.b = next_tok(c);
    if (c.peek_lifetime()) {
        a.kind = GenericArgKind::Lifetime;
        a.lifetime = c.take_lifetime_name();
    } else if (peek_const_arg(c)) {
        // Tested before types, since literals and blocks are not type forms. A bare name like `N`
        // cannot be told from a type here and becomes a Type argument.
        a.kind = GenericArgKind::Const;
        QV_TRY(parse_const_value(c, arena, depth));
    } else {
        // A type, or a binding, which starts like a one-segment path type.
        a.kind = GenericArgKind::Type;
        QV_TRY_ASSIGN(a.type, parse_type_at(c, arena, true, depth + 1));
        QV_TRY(parse_binding_rest(c, arena, a, depth));
    }
    a.range.e = end_tok(c);
    return {};
}

// Callers have already seen the `<`. The loop accepts `<>` and a trailing comma. `Vec<Vec<T>>`
// needs no splitting of `>>`, because each `>` is its own token and closes one list. `args_range`
// includes both angle brackets but not a `::` before them.
Status parse_angle_args(Cursor& c, SyntaxArena& arena, PathSegment& seg, int depth) {
    seg.args_range.b = next_tok(c);
    c.eat_punct('<');
    Vec<GenericArg> args;
    while (!c.eat_punct('>')) {
        if (c.eof()) return c.error("expected `>`");
        args.push_back(GenericArg{});
        QV_TRY(parse_generic_arg(c, arena, args.back(), depth));
        if (c.eat_punct(',')) continue;
        if (c.eat_punct('>')) break;
        return c.error("expected `,` or `>`");
    }
    seg.args = ArgsKind::Angle;
    seg.args_range.e = end_tok(c);
    seg.angle_args = arena.push(args);
    return {};
}

// `for<'a, 'b>`
Status parse_bound_lifetimes(Cursor& c) {
    // Without `for` this succeeds and consumes nothing, so callers may call it wherever a binder
    // is optional.
    if (!c.eat_keyword("for")) return {};
    if (!c.eat_punct('<')) return c.error("expected `<`");
    while (!c.eat_punct('>')) {
        if (c.eof()) return c.error("expected `>`");
        if (c.peek_lifetime()) {
            c.take_lifetime();
        } else if (c.peek_punct('#')) {
            QV_TRY(parse_outer_attrs(c));
            // An attribute belongs to the lifetime after it, so the loop restarts without asking
            // for a comma.
            continue;
        } else {
            return c.error("expected lifetime");
        }
        if (!c.eat_punct(',') && !c.peek_punct('>')) return c.error("expected `,` or `>`");
    }
    return {};
}

// Decides whether `parse_bounds` goes round again. When it says no, the list simply ends, which is
// what lets an empty list (`T:`) and a trailing `+` through.
bool can_start_bound(const Cursor& c) {
    if (c.peek_lifetime() || c.peek_group(Delim::Paren) || c.peek_punct('?') || c.peek_punct('~') || c.peek_op("::"))
        return true;
    if (!c.peek_ident()) return false;
    Str s = c.stream().text(c.peek_id());
    return !is_reserved_in_type(s) || s == "for" || s == "const" || s == "async" || s == "use" || s == "dyn";
}

// The modifiers before a trait bound's path: `for<..>`, `~const`, `const`,
// `async`, `?`.
Status parse_bound_modifiers(Cursor& c) {
    // The binder is tried on both sides of the other modifiers, so `for<'a> ?Tr<'a>` and `?for<'a>
    // Tr<'a>` both parse. None of the modifiers is recorded.
    QV_TRY(parse_bound_lifetimes(c));
    if (c.eat_punct('~')) {
        if (!c.eat_keyword("const")) return c.error("expected `const`");
    } else {
        c.eat_keyword("const");
    }
    c.eat_keyword("async");
    c.eat_punct('?');
    return parse_bound_lifetimes(c);
}

// Checks and steps over one bound without reporting what it was; the caller covers it with its own
// token range. The segment and the path filled in here are local and dropped, although types
// nested in their arguments still go into the arena.
Status parse_bound(Cursor& c, SyntaxArena& arena, int depth) {
    if (c.peek_lifetime()) {
        c.take_lifetime();
        return {};
    }
    if (c.peek_group(Delim::Paren)) {  // `(?Sized)`, `(Trait)`
        c.take_tree();
        return {};
    }
    if (c.eat_keyword("use")) {  // precise capturing `use<'a, T>`
        if (!c.peek_punct('<')) return c.error("expected `<`");
        PathSegment args;
        return parse_angle_args(c, arena, args, depth);
    }
    QV_TRY(parse_bound_modifiers(c));
    Path p;
    return parse_type_path(c, arena, p, depth);
}

// Succeeds with zero bounds. Without `allow_plus` it reads at most one, so in `&dyn A + B` the
// reference stops after `A` and the `+` is left for the caller.
Status parse_bounds(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    while (can_start_bound(c)) {
        QV_TRY(parse_bound(c, arena, depth));
        if (!allow_plus || !c.peek_punct('+') || c.peek_op("+=")) break;
        c.eat_punct('+');
    }
    return {};
}

// `+` that continues a type with more bounds (not `+=`).
bool eat_plus(Cursor& c, bool allow_plus) {
    if (!allow_plus || !c.peek_punct('+') || c.peek_op("+=")) return false;
    c.eat_punct('+');
    return true;
}

// A type without inner types: `!`, `_`.
TypeId type_leaf(Cursor& c, SyntaxArena& arena, TypeKind kind) {
    TokenId b = next_tok(c);
    c.take_tree();
    Type t;
    t.kind = kind;
    return push_type(c, arena, t, b);
}

// A type from a macro variable: an invisible group around a type.
Result<TypeId> type_group(Cursor& c, SyntaxArena& arena, int depth) {
    // `Cursor` has no default constructor, so `inner` starts as a copy and is overwritten by the
    // take.
    Cursor inner = c;
    TokenId open;
    c.take_none_group(inner, &open);
    Type t;
    t.kind = TypeKind::Group;
    // The group bounds the type on both sides, so `+` is allowed inside whatever the context
    // outside says. The contents must be one complete type, hence the end check after it.
    QV_TRY_ASSIGN(t.elem, parse_type_at(inner, arena, true, depth + 1));
    if (!inner.eof()) return inner.error("unexpected token");
    return push_type(c, arena, t, open);
}

// The types after the first one of a tuple: `, B, C,`.
Status tuple_rest(Cursor& inner, SyntaxArena& arena, int depth, Vec<TypeId>& elems) {
    while (!inner.eof()) {
        if (!inner.eat_punct(',')) return inner.error("expected `,`");
        // A trailing comma ends the list. `(A,)` thus leaves one element in a tuple, while `(A)`
        // has no comma and is handled by the caller as a parenthesised type.
        if (inner.eof()) break;
        QV_TRY_ASSIGN(TypeId elem, parse_type_at(inner, arena, true, depth + 1));
        elems.push_back(elem);
    }
    return {};
}

// After `(T)`: `(Trait) + Send` is a trait object.
Result<TypeId> paren_rest(Cursor& c, SyntaxArena& arena, TypeId paren, bool allow_plus, int depth) {
    if (!eat_plus(c, allow_plus)) return paren;
    QV_TRY(parse_bounds(c, arena, true, depth));
    Type obj;
    obj.kind = TypeKind::TraitObject;
    // The start is read through the id after the bounds are parsed, since parsing them may add
    // types to the arena. The new type covers the parenthesised one from its `(` on.
    return push_type(c, arena, obj, arena.type(paren).range.b);
}

// `()`, `(T)`, `(T,)`, `(A, B)`, `(Trait) + Send`.
Result<TypeId> type_paren(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    TokenId b = next_tok(c);
    Cursor inner = c;
    c.take_group(Delim::Paren, inner);
    Type t;
    t.kind = TypeKind::Tuple;
    if (inner.eof()) return push_type(c, arena, t, b);
    QV_TRY_ASSIGN(t.elem, parse_type_at(inner, arena, true, depth + 1));
    if (!inner.eof()) {
        // `elem` is set only for `(T)`. Once more tokens follow the first type, it moves into
        // `elems` as the first entry and is cleared, so `(A, B)` has two `elems` and no `elem`.
        // `()` has neither.
        Vec<TypeId> elems{t.elem};
        QV_TRY(tuple_rest(inner, arena, depth, elems));
        t.elem = TypeId();
        t.elems = arena.push(elems);
        return push_type(c, arena, t, b);
    }
    t.kind = TypeKind::Paren;
    return paren_rest(c, arena, push_type(c, arena, t, b), allow_plus, depth);
}

// After the element of `[T ...]`: `; N` makes an array, nothing a slice.
Status bracket_rest(Cursor& inner, Type& t) {
    // Only the kind is stored for the length. For `[u8; 4]` the `4` is found between the element's
    // range and the closing bracket of the array's range. An empty length, `[u8; ]`, is an error.
    if (inner.eat_punct(';')) {
        if (inner.eof()) return inner.error("expected array length");
        while (!inner.eof()) inner.take_tree();  // the length, verbatim
        t.kind = TypeKind::Array;
        return {};
    }
    if (!inner.eof()) return inner.error("expected `;` or `]`");
    t.kind = TypeKind::Slice;
    return {};
}

// `[T]`, `[T; N]`.
Result<TypeId> type_bracket(Cursor& c, SyntaxArena& arena, int depth) {
    TokenId b = next_tok(c);
    Cursor inner = c;
    c.take_group(Delim::Bracket, inner);
    Type t;
    QV_TRY_ASSIGN(t.elem, parse_type_at(inner, arena, true, depth + 1));
    QV_TRY(bracket_rest(inner, t));
    return push_type(c, arena, t, b);
}

// `*const T`, `*mut T`.
Result<TypeId> type_ptr(Cursor& c, SyntaxArena& arena, int depth) {
    TokenId b = next_tok(c);
    c.eat_punct('*');
    // Which of the two words was read is not stored in the type, only covered by its range.
    if (!c.eat_keyword("const") && !c.eat_keyword("mut"))
        return c.error("expected `mut` or `const` keyword in raw pointer type");
    Type t;
    t.kind = TypeKind::Ptr;
    QV_TRY_ASSIGN(t.elem, parse_type_at(c, arena, false, depth + 1));
    return push_type(c, arena, t, b);
}

// `&T`, `&'a mut T`.
Result<TypeId> type_reference(Cursor& c, SyntaxArena& arena, int depth) {
    TokenId b = next_tok(c);
    // Takes one `&` only. `&&T` is two tokens, so the recursion below reads the second and yields
    // a reference to a reference. `mut` is consumed but not recorded, and a lifetime is stored as
    // its name without the quote.
    c.eat_punct('&');
    Type t;
    t.kind = TypeKind::Reference;
    if (c.peek_lifetime()) t.lifetime = c.take_lifetime_name();
    c.eat_keyword("mut");
    QV_TRY_ASSIGN(t.elem, parse_type_at(c, arena, false, depth + 1));
    return push_type(c, arena, t, b);
}

// Bounds as a type: `dyn A + B`, `impl A`, bare `?Sized + Send`, `'a + Trait`,
// `for<'a> Trait<'a>`.
Result<TypeId> type_bounds(Cursor& c, SyntaxArena& arena, TypeKind kind, bool allow_plus, int depth) {
    TokenId b = next_tok(c);
    // The bare forms have no leading word, so nothing is consumed for them. The bounds themselves
    // are not stored, only the kind and the range.
    if (c.peek_keyword("dyn") || c.peek_keyword("impl")) c.take_ident();
    QV_TRY(parse_bounds(c, arena, allow_plus, depth));
    Type t;
    t.kind = kind;
    return push_type(c, arena, t, b);
}

// `fn(A) -> R` with optional `for<..>`, `unsafe`, `extern "abi"`; the
// parameters are kept verbatim.
Result<TypeId> type_bare_fn(Cursor& c, SyntaxArena& arena, int depth) {
    TokenId b = next_tok(c);
    QV_TRY(parse_bound_lifetimes(c));
    c.eat_keyword("unsafe");
    // The ABI string is optional: `extern fn()` and `extern "C" fn()` both pass.
    if (c.eat_keyword("extern") && c.peek_literal()) c.take_literal();
    if (!c.eat_keyword("fn")) return c.error("expected `fn`");
    if (!c.peek_group(Delim::Paren)) return c.error("expected `(`");
    c.take_tree();
    if (c.eat_op("->")) QV_TRY(parse_type_at(c, arena, false, depth + 1));
    Type t;
    t.kind = TypeKind::BareFn;
    return push_type(c, arena, t, b);
}

// Whether `for<..>` at the cursor begins a function pointer type rather
// than a bound.
Result<bool> for_begins_fn(const Cursor& c) {
    // Runs on a copy, so the chosen form parses the binder again from its `for`. An error inside
    // the binder is already returned from here.
    Cursor probe = c;
    QV_TRY(parse_bound_lifetimes(probe));
    return probe.peek_keyword("fn") || probe.peek_keyword("unsafe") || probe.peek_keyword("extern");
}

// `<T as Trait>::` or `<T>::` before a path; returns the self type.
Result<TypeId> parse_qself(Cursor& c, SyntaxArena& arena, int depth) {
    c.eat_punct('<');
    QV_TRY_ASSIGN(TypeId self_ty, parse_type_at(c, arena, true, depth + 1));
    if (c.eat_keyword("as")) {
        // The trait path is parsed to check it and to get past it, then dropped; its tokens remain
        // within the range of the whole type.
        Path trait_path;
        QV_TRY(parse_type_path(c, arena, trait_path, depth));
    }
    if (!c.eat_punct('>')) return c.error("expected `>`");
    if (!c.eat_op("::")) return c.error("expected `::`");
    return self_ty;
}

// After a type's path: `path!(...)` makes a macro type, `Path + Bounds` a
// trait object.
Status path_type_rest(Cursor& c, SyntaxArena& arena, Type& t, bool allow_plus, int depth) {
    // A path after `<T>::` ends the type here, with neither macro call nor added bounds.
    if (t.qself.valid()) return {};
    if (c.peek_punct('!') && !c.peek_op("!=")) {
        // The `!` is consumed only if a delimited group follows it, so otherwise the cursor still
        // stands before the `!`.
        Cursor probe = c;
        probe.eat_punct('!');
        if (probe.peek_group(Delim::Paren) || probe.peek_group(Delim::Bracket) || probe.peek_group(Delim::Brace)) {
            probe.take_tree();
            c = probe;
            t.kind = TypeKind::Macro;
            return {};
        }
    }
    if (eat_plus(c, allow_plus)) {
        QV_TRY(parse_bounds(c, arena, true, depth));
        t.kind = TypeKind::TraitObject;
    }
    return {};
}

// `a::B<T>`, `<T as Tr>::X`, `m!(...)`, `Trait + Send`.
Result<TypeId> type_path(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    TokenId b = next_tok(c);
    Type t;
    if (c.peek_punct('<')) {
        // The path's own range starts after `>::`, whereas the type's range starts at the `<`.
        QV_TRY_ASSIGN(t.qself, parse_qself(c, arena, depth));
    }
    QV_TRY(parse_type_path(c, arena, t.path, depth));
    QV_TRY(path_type_rest(c, arena, t, allow_plus, depth));
    return push_type(c, arena, t, b);
}

// The grammar forms of a type, told apart by the next token.
enum class TypeForm : uint8_t {
    Group,
    Paren,
    Bracket,
    Ptr,
    Reference,
    Never,
    Infer,
    Bounds,
    Dyn,
    Impl,
    BareFn,
    For,
    Path,
    None
};

// Order matters. The invisible group is tested first because `peek` would look through it. Words
// with a form of their own are tested before the general identifier case, which would otherwise
// take them as paths. A raw identifier such as `r#fn` skips those words and is a path.
TypeForm type_form(const Cursor& c) {
    if (c.peek_none_group()) return TypeForm::Group;
    const Token* tok = c.peek();
    if (!tok) return TypeForm::None;
    if (tok->is_open(Delim::Paren)) return TypeForm::Paren;
    if (tok->is_open(Delim::Bracket)) return TypeForm::Bracket;
    if (tok->is_punct('*')) return TypeForm::Ptr;
    if (tok->is_punct('&')) return TypeForm::Reference;
    if (tok->is_punct('!')) return TypeForm::Never;
    if (tok->is_punct('?') || tok->is_punct('~') || c.peek_lifetime()) return TypeForm::Bounds;
    if (tok->kind == Kind::Ident && !tok->raw()) {
        Str s = c.stream().text(c.peek_id());
        if (s == "_") return TypeForm::Infer;
        if (s == "dyn") return TypeForm::Dyn;
        if (s == "impl") return TypeForm::Impl;
        if (s == "fn" || s == "unsafe" || s == "extern") return TypeForm::BareFn;
        if (s == "for") return TypeForm::For;
    }
    if (tok->is_punct('<') || tok->kind == Kind::Ident || c.peek_op("::")) return TypeForm::Path;
    return TypeForm::None;
}

// `for<'a> fn(&'a u8)` or `for<'a> Trait<'a>`.
Result<TypeId> type_for(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    QV_TRY_ASSIGN(bool fn, for_begins_fn(c));
    if (fn) return type_bare_fn(c, arena, depth);
    return type_bounds(c, arena, TypeKind::TraitObject, allow_plus, depth);
}

// The depth test comes before a form is chosen, so a call that is too deep consumes nothing. Forms
// pass `depth + 1` to the `parse_type_at` calls they make, while helpers for paths and bounds get
// `depth` unchanged.
Result<TypeId> parse_type_at(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    if (depth > kMaxDepth) return too_deep(c);
    switch (type_form(c)) {
        case TypeForm::Group: return type_group(c, arena, depth);
        case TypeForm::Paren: return type_paren(c, arena, allow_plus, depth);
        case TypeForm::Bracket: return type_bracket(c, arena, depth);
        case TypeForm::Ptr: return type_ptr(c, arena, depth);
        case TypeForm::Reference: return type_reference(c, arena, depth);
        case TypeForm::Never: return type_leaf(c, arena, TypeKind::Never);
        case TypeForm::Infer: return type_leaf(c, arena, TypeKind::Infer);
        case TypeForm::Bounds:
        case TypeForm::Dyn: return type_bounds(c, arena, TypeKind::TraitObject, allow_plus, depth);
        case TypeForm::Impl: return type_bounds(c, arena, TypeKind::ImplTrait, allow_plus, depth);
        case TypeForm::BareFn: return type_bare_fn(c, arena, depth);
        case TypeForm::For: return type_for(c, arena, allow_plus, depth);
        case TypeForm::Path: return type_path(c, arena, allow_plus, depth);
        case TypeForm::None: break;
    }
    return c.error("expected type");
}

Result<Range> parse_visibility(Cursor& c) {
    TokenId b = next_tok(c);
    // The empty range uses one id for both ends, so it stays empty even at an invisible group
    // boundary.
    if (!c.peek_keyword("pub")) return Range{b, b};
    c.eat_keyword("pub");
    if (c.peek_group(Delim::Paren)) {
        // In a tuple struct the parentheses after `pub` may be the field's type, so they are taken
        // only as a restriction. `pub (crate)` qualifies, but in `pub (crate::A, u8)` tokens
        // follow `crate`, so the group is left for the type parser.
        Cursor probe = c;
        Cursor inner = c;
        probe.take_group(Delim::Paren, inner);
        bool restricted = false;
        if (inner.eat_keyword("crate") || inner.eat_keyword("self") || inner.eat_keyword("super")) {
            restricted = inner.eof();
        } else if (inner.eat_keyword("in")) {
            restricted = true;
        }
        if (restricted) c = probe;
    }
    return Range{b, end_tok(c)};
}

// The cursor is scoped to the inside of the field group, so its end is the closing delimiter. A
// field's range runs from its attributes to its type or default value and leaves out the comma; a
// trailing comma is accepted.
Status parse_fields(Cursor& c, SyntaxArena& arena, Fields& fields, bool named) {
    while (!c.eof()) {
        Field f;
        f.range.b = next_tok(c);
        QV_TRY_ASSIGN(f.attrs, parse_outer_attrs(c));
        QV_TRY_ASSIGN(f.vis, parse_visibility(c));
        if (named) {
            c.eat_keyword("unsafe");
            const Token* t = c.peek();
            if (!t || t->kind != Kind::Ident) return c.error("expected identifier");
            f.ident = c.take_ident();
            // Without the `::` test, `a::B` would have its first colon taken as the separator.
            if (c.peek_op("::") || !c.eat_punct(':')) return c.error("expected `:`");
        }
        QV_TRY_ASSIGN(f.ty, parse_type(c, arena));
        if (named && c.peek_eq()) {  // a default field value, kept verbatim
            c.eat_punct('=');
            verbatim_until_comma(c);
        }
        f.range.e = end_tok(c);
        fields.list.push_back(std::move(f));
        if (c.eof()) break;
        if (!c.eat_punct(',')) return c.error("expected `,`");
    }
    return {};
}

// Named `{...}` or tuple `(...)` fields at the cursor, if any.
Status parse_fields_group(Cursor& c, SyntaxArena& arena, Fields& fields) {
    Cursor inner = c;
    TokenId open;
    // A failed take leaves the next token in place, so the forms can be tried in turn. On success
    // the outer cursor is already past the group, which makes `fields.range` include both
    // delimiters. With neither group present nothing is consumed and the range is not set.
    if (c.take_group(Delim::Brace, inner, &open)) {
        fields.kind = FieldsKind::Named;
        fields.range = Range{open, end_tok(c)};
        return parse_fields(inner, arena, fields, true);
    }
    if (c.take_group(Delim::Paren, inner, &open)) {
        fields.kind = FieldsKind::Unnamed;
        fields.range = Range{open, end_tok(c)};
        return parse_fields(inner, arena, fields, false);
    }
    fields.kind = FieldsKind::Unit;
    return {};
}

Status parse_variants(Cursor& c, SyntaxArena& arena, Vec<Variant>& out) {
    while (!c.eof()) {
        Variant v;
        v.range.b = next_tok(c);
        QV_TRY_ASSIGN(v.attrs, parse_outer_attrs(c));
        // A visibility on a variant is accepted and dropped.
        QV_TRY(parse_visibility(c));
        const Token* t = c.peek();
        if (!t || t->kind != Kind::Ident) return c.error("expected identifier");
        v.ident = c.take_ident();
        QV_TRY(parse_fields_group(c, arena, v.fields));
        if (c.peek_eq()) {
            c.eat_punct('=');
            v.discriminant = verbatim_until_comma(c);
            // The verbatim scan cannot fail by itself, so `A = ,` is caught by its empty range.
            if (v.discriminant.empty()) return c.error("expected expression");
        }
        v.range.e = end_tok(c);
        out.push_back(std::move(v));
        if (c.eof()) break;
        if (!c.eat_punct(',')) return c.error("expected `,`");
    }
    return {};
}

}  // namespace
}  // namespace parse_detail

Result<TypeId> parse_type(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    using namespace parse_detail;
    return parse_type_at(c, arena, allow_plus, depth);
}

// `::` without `<` leaves the cursor where it was, since it may lead to another path segment. The
// arguments are parsed to check them and to find the closing `>`, and then dropped.
Status parse_turbofish(Cursor& c, SyntaxArena& arena) {
    using namespace parse_detail;
    if (!c.peek_op("::")) return {};
    Cursor t = c;
    t.eat_op("::");
    if (!t.peek_punct('<')) return {};
    c = t;
    PathSegment seg;
    return parse_angle_args(c, arena, seg, 0);
}

// In an expression, arguments need `::<`, so in `a::b < c` the path ends after `b`. Returns just
// the token range; `<T as Tr>::f::<U>` is covered from its first `<` to its last `>`.
Result<Range> parse_expr_path(Cursor& c, SyntaxArena& arena) {
    using namespace parse_detail;
    TokenId b = next_tok(c);
    if (c.peek_punct('<') && !c.peek_op("<=")) {
        c.eat_punct('<');
        QV_TRY(parse_type(c, arena));
        if (c.eat_keyword("as")) {
            Path trait_path;
            QV_TRY(parse_type_path(c, arena, trait_path, 1));
        }
        if (!c.eat_punct('>')) return c.error("expected `>`");
        if (!c.eat_op("::")) return c.error("expected `::`");
    } else {
        c.eat_op("::");
    }
    while (true) {
        QV_TRY(segment_ident(c));
        QV_TRY(parse_turbofish(c, arena));
        if (eat_sep_before_ident(c)) continue;
        break;
    }
    return Range{b, end_tok(c)};
}

Result<Vec<Attribute>> parse_outer_attrs(Cursor& c) {
    using namespace parse_detail;
    Vec<Attribute> attrs;
    while (c.peek_punct('#')) {
        // Both copies advance while the attribute is read, and `c` follows only when it is
        // complete, so on an error `c` still stands at the `#`.
        Cursor probe = c;
        Attribute a;
        a.pound = next_tok(probe);
        probe.eat_punct('#');
        Cursor inner = probe;
        TokenId open;
        if (!probe.take_group(Delim::Bracket, inner, &open)) return probe.error("expected `[`");
        a.bracket = open;
        // The inner scope ends at the group's Close entry, so its end index is that entry.
        a.close = token_id(inner.end());
        a.range = Range{a.pound, end_tok(probe)};
        a.path.b = next_tok(inner);
        bool leading = inner.eat_op("::");
        TokenId first = inner.take_ident();
        if (!first.valid()) return inner.error("expected identifier");
        size_t segments = 1;
        while (inner.peek_op("::")) {
            inner.eat_op("::");
            if (!inner.take_ident().valid()) return inner.error("expected identifier");
            segments++;
        }
        a.path.e = end_tok(inner);
        // Set only for a plain name: `#[a]` and `#[a(x)]` qualify, `#[a::b]` and `#[::a]` do not.
        if (!leading && segments == 1) a.single_ident = first;
        if (inner.eof()) {
            a.meta = Attribute::Meta::Path;
            // With nothing after the path, this equals the path's end. In the other cases it is
            // the entry that follows: the group opening, the `=`, or some other token. What comes
            // after the path is not parsed here.
            a.after_path = a.path.e;
        } else if (inner.peek_group(Delim::Paren) || inner.peek_group(Delim::Bracket) ||
                   inner.peek_group(Delim::Brace)) {
            a.meta = Attribute::Meta::List;
            a.after_path = next_tok(inner);
        } else if (inner.peek_punct('=')) {
            a.meta = Attribute::Meta::NameValue;
            a.after_path = next_tok(inner);
        } else {
            a.meta = Attribute::Meta::Path;
            a.after_path = next_tok(inner);
        }
        attrs.push_back(a);
        c = probe;
    }
    return attrs;
}

Result<Generics> parse_generics(Cursor& c, SyntaxArena& arena) {
    using namespace parse_detail;
    Generics g;
    if (!c.peek_punct('<')) return g;
    // `<>` sets this with an empty `params`, so the flag says that the brackets are there, not
    // that a parameter is.
    g.has_params = true;
    g.lt = next_tok(c);
    c.eat_punct('<');
    while (true) {
        if (c.peek_punct('>')) break;
        if (c.eof()) return c.error("expected `>`");
        GenericParam p;
        p.range.b = next_tok(c);
        p.attrs.b = p.range.b;
        QV_TRY(parse_outer_attrs(c));
        p.attrs.e = end_tok(c);
        if (c.peek_lifetime()) {
            p.kind = ParamKind::Lifetime;
            // A lifetime is two tokens, the quote and the name. `name` holds just the second, so
            // writing it out has to use `name_tokens`.
            p.name_tokens.b = next_tok(c);
            p.name = c.take_lifetime_name();
            p.name_tokens.e = end_tok(c);
            if (c.eat_punct(':')) {
                while (c.peek_lifetime()) {
                    c.take_lifetime();
                    if (!c.eat_punct('+')) break;
                }
            }
        } else if (c.eat_keyword("const")) {
            p.kind = ParamKind::Const;
            TokenId n = c.take_ident();
            if (!n.valid()) return c.error("expected identifier");
            p.name = n;
            p.name_tokens = Range::of(p.name);
            if (!c.eat_punct(':')) return c.error("expected `:`");
            QV_TRY(parse_type(c, arena));
        } else {
            p.kind = ParamKind::Type;
            TokenId n = c.take_ident();
            if (!n.valid()) return c.error("expected one of: lifetime, identifier, `const`");
            p.name = n;
            p.name_tokens = Range::of(p.name);
            if (c.eat_punct(':')) QV_TRY(parse_bounds(c, arena, true, 1));
        }
        // Everything before a default, attributes included. For `T: Clone = u8`, `head` is `T:
        // Clone`, `name_tokens` is `T`, `default_value` is `u8` and `range` is the whole.
        p.head = Range{p.range.b, end_tok(c)};
        if (c.peek_eq()) {
            c.eat_punct('=');
            TokenId db = next_tok(c);
            if (p.kind == ParamKind::Const) {
                QV_TRY(parse_const_value(c, arena, 1));
            } else if (p.kind == ParamKind::Type) {
                QV_TRY(parse_type(c, arena));
            } else {
                return c.error("unexpected `=`");
            }
            p.default_value = Range{db, end_tok(c)};
        }
        p.range.e = end_tok(c);
        g.params.push_back(p);
        if (c.eat_punct(',')) continue;
        if (c.peek_punct('>')) break;
        return c.error("expected `,` or `>`");
    }
    // Both ways out of the loop stop in front of the `>`, so its id is still the next one.
    g.gt = next_tok(c);
    c.eat_punct('>');
    return g;
}

Status parse_where_clause(Cursor& c, SyntaxArena& arena, WhereClause& w) {
    using namespace parse_detail;
    if (!c.peek_keyword("where")) return {};
    w.present = true;
    w.where_tok = next_tok(c);
    c.eat_keyword("where");
    // The range starts after `where` and is empty until a predicate is added, as in `where {`.
    w.range.b = next_tok(c);
    w.range.e = w.range.b;
    // Stops at what can follow the clause: a body, a `;`, or the end of the scope. If a predicate
    // has no comma after it the loop also ends, and the caller then judges the next token.
    while (!c.eof() && !c.peek_group(Delim::Brace) && !c.peek_punct(';')) {
        Range r;
        r.b = next_tok(c);
        if (c.peek_lifetime()) {
            c.take_lifetime();
            if (!c.eat_punct(':')) return c.error("expected `:`");
            while (c.peek_lifetime()) {
                c.take_lifetime();
                if (!c.eat_punct('+')) break;
            }
        } else {
            QV_TRY(parse_bound_lifetimes(c));
            QV_TRY(parse_type(c, arena));
            if (c.peek_op("::") || !c.eat_punct(':')) return c.error("expected `:`");
            QV_TRY(parse_bounds(c, arena, true, 1));
        }
        r.e = end_tok(c);
        w.predicates.push_back(r);
        w.trailing_comma = false;
        w.range.e = r.e;
        if (c.eat_punct(',')) {
            // A comma is counted in the clause's range but not in the predicate's. The flag tells
            // whether that range ends in one, which matters when another predicate is to be
            // appended.
            w.trailing_comma = true;
            w.range.e = end_tok(c);
            continue;
        }
        break;
    }
    return {};
}

Result<DeriveInput> parse_derive_input(const TokenStream& tokens) {
    using namespace parse_detail;
    DeriveInput in;
    // Only a pointer is kept, and the ranges index into this stream, so it has to outlive the
    // result. Type ids refer to `in.arena`.
    in.tokens = &tokens;
    Cursor c(tokens);
    in.range.b = next_tok(c);
    QV_TRY_ASSIGN(in.attrs, parse_outer_attrs(c));
    QV_TRY_ASSIGN(in.vis, parse_visibility(c));
    if (c.peek_keyword("struct")) {
        in.kind = DataKind::Struct;
    } else if (c.peek_keyword("enum")) {
        in.kind = DataKind::Enum;
    } else if (c.peek_keyword("union")) {
        in.kind = DataKind::Union;
    } else {
        return c.error("expected `struct`, `enum` or `union`");
    }
    in.keyword = c.take_ident();
    TokenId name = c.take_ident();
    if (!name.valid()) return c.error("expected identifier");
    in.ident = name;
    QV_TRY_ASSIGN(in.generics, parse_generics(c, in.arena));
    if (in.kind == DataKind::Struct) {
        // A struct may carry its clause in two places: before a named body, as in `struct S<T>
        // where T: A { .. }`, or after a tuple body, as in `struct S<T>(T) where T: A;`. So it is
        // tried here first, and a tuple body is accepted only if none was found yet.
        QV_TRY(parse_where_clause(c, in.arena, in.generics.where_clause));
        if (c.peek_group(Delim::Brace)) {
            QV_TRY(parse_fields_group(c, in.arena, in.fields));
        } else if (c.peek_group(Delim::Paren) && !in.generics.where_clause.present) {
            QV_TRY(parse_fields_group(c, in.arena, in.fields));
            QV_TRY(parse_where_clause(c, in.arena, in.generics.where_clause));
            if (!c.eat_punct(';')) return c.error("expected `;`");
        } else if (!c.eat_punct(';')) {
            return c.error("expected `{`, `(` or `;`");
        }
    } else {
        QV_TRY(parse_where_clause(c, in.arena, in.generics.where_clause));
        Cursor inner = c;
        TokenId open;
        if (!c.take_group(Delim::Brace, inner, &open)) return c.error("expected `{`");
        if (in.kind == DataKind::Enum) {
            QV_TRY(parse_variants(inner, in.arena, in.variants));
        } else {
            in.fields.kind = FieldsKind::Named;
            in.fields.range = Range{open, end_tok(c)};
            QV_TRY(parse_fields(inner, in.arena, in.fields, true));
        }
    }
    in.range.e = end_tok(c);
    // The stream must hold exactly one item; tokens left after it are an error.
    if (!c.eof()) return c.error("unexpected token");
    return in;
}

namespace parse_detail {
namespace {

// Writes `<`, the `part` of each parameter with commas between, and `>`;
// nothing when there are no parameters.
void params_to(const TokenStream& ts, const Generics& g, Range GenericParam::*part, TokenStream& out) {
    // Tests the list too, because `<>` has brackets but no parameters.
    if (!g.has_params || g.params.empty()) return;
    range_to(ts, Range::of(g.lt), out);
    for (size_t i = 0; i < g.params.size(); ++i) {
        // Commas of the source lie outside the parameter ranges, so new ones are made, and a
        // trailing comma is not carried over.
        if (i) out.push_punct(',', false, Span::call_site());
        range_to(ts, g.params[i].*part, out);
    }
    range_to(ts, Range::of(g.gt), out);
}

}  // namespace
}  // namespace parse_detail

// Declares the parameters. `<'a, T: Clone = u8, const N: usize>` gives `<'a, T: Clone, const N:
// usize>`: `head` stops before a default, which Rust does not allow on an impl.
void impl_generics_to(const TokenStream& ts, const Generics& g, TokenStream& out) {
    parse_detail::params_to(ts, g, &GenericParam::head, out);
}

// Names the parameters as arguments of the type. The same list gives `<'a, T, N>`, without bounds,
// defaults or `const`.
void ty_generics_to(const TokenStream& ts, const Generics& g, TokenStream& out) {
    parse_detail::params_to(ts, g, &GenericParam::name_tokens, out);
}

void where_clause_to(const TokenStream& ts, const WhereClause& w, TokenStream& out) {
    // A `where` with no predicates writes nothing, not even the keyword. Otherwise the source
    // range is written as it stands, with its trailing comma if it has one.
    if (!w.present || w.predicates.empty()) return;
    range_to(ts, Range::of(w.where_tok), out);
    range_to(ts, w.range, out);
}

}  // namespace qv::syntax
