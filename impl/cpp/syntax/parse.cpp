#include "syntax/parse.hpp"

namespace qv::syntax {

namespace {

using u32 = uint32_t;

u32 idx(size_t i) { return static_cast<u32>(i); }

Error too_deep(const Cursor& c) { return c.error("nesting too deep"); }

bool is_keyword_like_path_start(std::string_view s) {
    return s == "self" || s == "Self" || s == "super" || s == "crate";
}

// Words that cannot start a path segment in a type.
bool is_reserved_in_type(std::string_view s) {
    static const char* const words[] = {
        "as", "break", "const", "continue", "else", "enum", "extern", "false", "fn", "for", "if", "impl", "in",
        "let", "loop", "match", "mod", "move", "mut", "pub", "ref", "return", "static", "struct", "trait", "true",
        "type", "unsafe", "use", "where", "while", "dyn", "async", "await", "_",
    };
    for (const char* w : words)
        if (s == w) return true;
    return false;
}

Result<u32> parse_type_impl(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth);
Status parse_bounds(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth);
Status parse_angle_args(Cursor& c, SyntaxArena& arena, PathSegment& seg, int depth);

// Tokens up to (not including) a top-level `,` or the end of the scope.
Range verbatim_until_comma(Cursor& c) {
    size_t b = c.pos();
    size_t e = b;
    while (!c.eof() && !c.peek_punct(',')) {
        c.take_tree();
        e = c.raw_pos();
    }
    return Range{idx(b), idx(e)};
}

// A const generic argument or const default: literal, `-` literal, block or path.
Status parse_const_value(Cursor& c, SyntaxArena& arena, int depth) {
    if (c.peek_literal()) {
        c.take_literal();
        return {};
    }
    if (c.peek_punct('-')) {
        Cursor t = c;
        t.eat_punct('-');
        if (t.peek_literal()) {
            t.take_literal();
            c = t;
            return {};
        }
    }
    if (c.peek_group(Delim::Brace)) {
        c.take_tree();
        return {};
    }
    QV_TRY(parse_type_impl(c, arena, false, depth + 1));
    return {};
}

// `::` when an identifier follows it: the path goes on with another segment.
bool eat_sep_before_ident(Cursor& c) {
    if (!c.peek_op("::")) return false;
    Cursor t = c;
    t.eat_op("::");
    if (!t.peek_ident()) return false;
    c = t;
    return true;
}

// One path segment identifier (keywords `self`, `Self`, `super`, `crate` allowed).
Result<u32> segment_ident(Cursor& c) {
    const Token* t = c.peek();
    if (!t || t->kind != Kind::Ident) return c.error("expected identifier");
    std::string_view s = c.stream().text(c.peek_index());
    if (!t->raw() && is_reserved_in_type(s) && !is_keyword_like_path_start(s)) return c.error("expected identifier, found keyword `" + std::string(s) + "`");
    return idx(c.take_ident());
}

// Path in type position (also used for trait bounds): generic arguments with
// optional `::` before `<`, and parenthesised `Fn(A) -> B` arguments.
Status parse_type_path(Cursor& c, SyntaxArena& arena, Path& path, int depth) {
    if (depth > kMaxDepth) return too_deep(c);
    path.range.b = idx(c.pos());
    path.leading_colon = c.eat_op("::");
    Vec<PathSegment> segs;
    while (true) {
        PathSegment seg;
        QV_TRY_ASSIGN(seg.ident, segment_ident(c));
        if (c.peek_punct('<') && !c.peek_op("<=") && !c.peek_op("<-")) {
            QV_TRY(parse_angle_args(c, arena, seg, depth));
        } else if (c.peek_op("::") && c.peek_nth(2) && c.peek_nth(2)->is_punct('<')) {
            // `Vec::<T>` in type position
            Cursor t = c;
            t.eat_op("::");
            if (t.peek_punct('<')) {
                c = t;
                QV_TRY(parse_angle_args(c, arena, seg, depth));
            }
        } else if (c.peek_group(Delim::Paren)) {
            seg.args = ArgsKind::Paren;
            size_t b = c.pos();
            c.take_tree();
            if (c.eat_op("->")) QV_TRY(parse_type_impl(c, arena, false, depth + 1));
            seg.args_range = Range{idx(b), idx(c.raw_pos())};
        }
        segs.push_back(seg);
        if (eat_sep_before_ident(c)) continue;
        break;
    }
    path.seg_begin = idx(arena.segments.size());
    path.seg_count = idx(segs.size());
    for (const PathSegment& s : segs) arena.segments.push_back(s);
    path.range.e = idx(c.raw_pos());
    return {};
}

Status parse_angle_args(Cursor& c, SyntaxArena& arena, PathSegment& seg, int depth) {
    if (depth > kMaxDepth) return too_deep(c);
    size_t b = c.pos();
    c.eat_punct('<');
    Vec<GenericArg> args;
    while (true) {
        if (c.eat_punct('>')) break;
        if (c.eof()) return c.error("expected `>`");
        GenericArg a;
        a.range.b = idx(c.pos());
        if (c.peek_lifetime()) {
            a.kind = GenericArgKind::Lifetime;
            a.lifetime = idx(c.take_lifetime() + 1);
        } else if (c.peek_literal() || c.peek_group(Delim::Brace) ||
                   (c.peek_punct('-') && c.peek_nth(1) && c.peek_nth(1)->kind == Kind::Literal)) {
            a.kind = GenericArgKind::Const;
            QV_TRY(parse_const_value(c, arena, depth));
        } else {
            // A type, or a binding `Item = T`, `Item<'a> = T`, `Item: Bound`,
            // which starts like a one-segment path type.
            QV_TRY_ASSIGN(uint32_t ty, parse_type_impl(c, arena, true, depth + 1));
            const Type& t = arena.types[ty];
            bool one_segment = t.kind == TypeKind::Path && t.qself == kNone && !t.path.leading_colon && t.path.seg_count == 1 &&
                               arena.segments[t.path.seg_begin].args != ArgsKind::Paren;
            if (one_segment && c.peek_eq()) {
                c.eat_punct('=');
                if (c.peek_literal() || c.peek_group(Delim::Brace) || c.peek_punct('-')) {
                    a.kind = GenericArgKind::AssocConst;
                    QV_TRY(parse_const_value(c, arena, depth));
                } else {
                    a.kind = GenericArgKind::AssocType;
                    QV_TRY_ASSIGN(a.type, parse_type_impl(c, arena, true, depth + 1));
                }
            } else if (one_segment && c.peek_punct(':') && !c.peek_op("::")) {
                c.eat_punct(':');
                a.kind = GenericArgKind::Constraint;
                QV_TRY(parse_bounds(c, arena, true, depth + 1));
            } else {
                a.kind = GenericArgKind::Type;
                a.type = ty;
            }
        }
        a.range.e = idx(c.raw_pos());
        args.push_back(a);
        if (c.eat_punct(',')) continue;
        if (c.eat_punct('>')) break;
        return c.error("expected `,` or `>`");
    }
    seg.args = ArgsKind::Angle;
    seg.args_range = Range{idx(b), idx(c.raw_pos())};
    seg.arg_begin = idx(arena.args.size());
    seg.arg_count = idx(args.size());
    for (const GenericArg& a : args) arena.args.push_back(a);
    return {};
}

// `for<'a, 'b>`
Status parse_bound_lifetimes(Cursor& c) {
    if (!c.eat_keyword("for")) return {};
    if (!c.eat_punct('<')) return c.error("expected `<`");
    while (!c.eat_punct('>')) {
        if (c.eof()) return c.error("expected `>`");
        if (c.peek_lifetime()) {
            c.take_lifetime();
        } else if (c.peek_punct('#')) {
            QV_TRY(parse_outer_attrs(c));
            continue;
        } else {
            return c.error("expected lifetime");
        }
        if (!c.eat_punct(',') && !c.peek_punct('>')) return c.error("expected `,` or `>`");
    }
    return {};
}

bool can_start_bound(const Cursor& c) {
    if (c.peek_lifetime() || c.peek_group(Delim::Paren) || c.peek_punct('?') || c.peek_punct('~') || c.peek_op("::"))
        return true;
    if (!c.peek_ident()) return false;
    std::string_view s = c.stream().text(c.peek_index());
    return !is_reserved_in_type(s) || s == "for" || s == "const" || s == "async" || s == "use" || s == "dyn";
}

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
        PathSegment tmp;
        if (!c.peek_punct('<')) return c.error("expected `<`");
        return parse_angle_args(c, arena, tmp, depth + 1);
    }
    QV_TRY(parse_bound_lifetimes(c));
    if (c.eat_punct('~')) {
        if (!c.eat_keyword("const")) return c.error("expected `const`");
    } else {
        c.eat_keyword("const");
    }
    c.eat_keyword("async");
    c.eat_punct('?');
    QV_TRY(parse_bound_lifetimes(c));
    Path p;
    return parse_type_path(c, arena, p, depth + 1);
}

Status parse_bounds(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    if (depth > kMaxDepth) return too_deep(c);
    while (true) {
        if (!can_start_bound(c)) break;
        QV_TRY(parse_bound(c, arena, depth));
        if (!allow_plus || !c.peek_punct('+') || c.peek_op("+=")) break;
        c.eat_punct('+');
    }
    return {};
}

u32 push_type(SyntaxArena& arena, const Type& t) {
    arena.types.push_back(t);
    return idx(arena.types.size() - 1);
}

Result<u32> parse_type_impl(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    if (depth > kMaxDepth) return too_deep(c);
    Type t;
    if (c.peek_none_group()) {
        // A type from a macro variable: an invisible group around a type.
        size_t b = c.raw_pos();
        Cursor inner = c;
        Cursor probe = c;
        size_t open = 0;
        probe.take_none_group(inner, &open);
        QV_TRY_ASSIGN(uint32_t elem, parse_type_impl(inner, arena, true, depth + 1));
        if (!inner.eof()) return inner.error("unexpected token");
        c = probe;
        t.kind = TypeKind::Group;
        t.elem = elem;
        t.range = Range{idx(open), idx(c.raw_pos())};
        (void)b;
        return push_type(arena, t);
    }
    t.range.b = idx(c.pos());
    const Token* tok = c.peek();
    if (!tok) return c.error("expected type");
    auto finish = [&](Type& ty) -> u32 {
        ty.range.e = idx(c.raw_pos());
        return push_type(arena, ty);
    };
    if (tok->is_open(Delim::Paren)) {
        Cursor inner(c.stream(), 0, 0, Span());
        c.take_group(Delim::Paren, inner);
        if (inner.eof()) {
            t.kind = TypeKind::Tuple;
            return finish(t);
        }
        QV_TRY_ASSIGN(u32 first, parse_type_impl(inner, arena, true, depth + 1));
        if (inner.eof()) {
            t.kind = TypeKind::Paren;
            t.elem = first;
            u32 r = finish(t);
            if (allow_plus && c.peek_punct('+') && !c.peek_op("+=")) {
                // `(Trait) + Send`
                c.eat_punct('+');
                QV_TRY(parse_bounds(c, arena, true, depth + 1));
                Type obj;
                obj.kind = TypeKind::TraitObject;
                obj.range.b = t.range.b;
                return finish(obj);
            }
            return r;
        }
        Vec<u32> elems{first};
        while (!inner.eof()) {
            if (!inner.eat_punct(',')) return inner.error("expected `,`");
            if (inner.eof()) break;
            QV_TRY_ASSIGN(u32 elem, parse_type_impl(inner, arena, true, depth + 1));
            elems.push_back(elem);
        }
        t.kind = TypeKind::Tuple;
        t.elem_begin = idx(arena.elems.size());
        t.elem_count = idx(elems.size());
        for (u32 e : elems) arena.elems.push_back(e);
        return finish(t);
    }
    if (tok->is_open(Delim::Bracket)) {
        Cursor inner(c.stream(), 0, 0, Span());
        c.take_group(Delim::Bracket, inner);
        QV_TRY_ASSIGN(t.elem, parse_type_impl(inner, arena, true, depth + 1));
        if (inner.eat_punct(';')) {
            if (inner.eof()) return inner.error("expected array length");
            while (!inner.eof()) inner.take_tree();  // the length, verbatim
            t.kind = TypeKind::Array;
        } else if (!inner.eof()) {
            return inner.error("expected `;` or `]`");
        } else {
            t.kind = TypeKind::Slice;
        }
        return finish(t);
    }
    if (tok->is_punct('*')) {
        c.eat_punct('*');
        if (!c.eat_keyword("const") && !c.eat_keyword("mut")) return c.error("expected `mut` or `const` keyword in raw pointer type");
        QV_TRY_ASSIGN(t.elem, parse_type_impl(c, arena, false, depth + 1));
        t.kind = TypeKind::Ptr;
        return finish(t);
    }
    if (tok->is_punct('&')) {
        c.eat_punct('&');
        if (c.peek_lifetime()) t.lifetime = idx(c.take_lifetime() + 1);
        c.eat_keyword("mut");
        QV_TRY_ASSIGN(t.elem, parse_type_impl(c, arena, false, depth + 1));
        t.kind = TypeKind::Reference;
        return finish(t);
    }
    if (tok->is_punct('!')) {
        c.eat_punct('!');
        t.kind = TypeKind::Never;
        return finish(t);
    }
    if (tok->is_punct('?') || tok->is_punct('~') || c.peek_lifetime()) {
        // Bare bounds such as `?Sized + Send` or `'a + Trait`.
        QV_TRY(parse_bounds(c, arena, allow_plus, depth + 1));
        t.kind = TypeKind::TraitObject;
        return finish(t);
    }
    if (tok->kind == Kind::Ident && !tok->raw()) {
        std::string_view s = c.stream().text(c.peek_index());
        if (s == "_") {
            c.take_ident();
            t.kind = TypeKind::Infer;
            return finish(t);
        }
        if (s == "dyn" || s == "impl") {
            c.take_ident();
            QV_TRY(parse_bounds(c, arena, allow_plus, depth + 1));
            t.kind = s == "dyn" ? TypeKind::TraitObject : TypeKind::ImplTrait;
            return finish(t);
        }
        bool fn_like = s == "fn" || s == "unsafe" || s == "extern";
        if (s == "for") {
            Cursor probe = c;
            QV_TRY(parse_bound_lifetimes(probe));
            if (probe.peek_keyword("fn") || probe.peek_keyword("unsafe") || probe.peek_keyword("extern")) {
                fn_like = true;
            } else {
                QV_TRY(parse_bounds(c, arena, allow_plus, depth + 1));
                t.kind = TypeKind::TraitObject;
                return finish(t);
            }
        }
        if (fn_like) {
            QV_TRY(parse_bound_lifetimes(c));
            c.eat_keyword("unsafe");
            if (c.eat_keyword("extern")) {
                if (c.peek_literal()) c.take_literal();
            }
            if (!c.eat_keyword("fn")) return c.error("expected `fn`");
            if (!c.peek_group(Delim::Paren)) return c.error("expected `(`");
            c.take_tree();
            if (c.eat_op("->")) QV_TRY(parse_type_impl(c, arena, false, depth + 1));
            t.kind = TypeKind::BareFn;
            return finish(t);
        }
    }
    if (tok->is_punct('<') || tok->kind == Kind::Ident || c.peek_op("::")) {
        if (tok->is_punct('<')) {
            // `<T as Trait>::Name`
            c.eat_punct('<');
            QV_TRY_ASSIGN(t.qself, parse_type_impl(c, arena, true, depth + 1));
            if (c.eat_keyword("as")) {
                Path trait_path;
                QV_TRY(parse_type_path(c, arena, trait_path, depth + 1));
            }
            if (!c.eat_punct('>')) return c.error("expected `>`");
            if (!c.eat_op("::")) return c.error("expected `::`");
        }
        QV_TRY(parse_type_path(c, arena, t.path, depth));
        t.kind = TypeKind::Path;
        if (t.qself == kNone && c.peek_punct('!') && !c.peek_op("!=")) {
            Cursor probe = c;
            probe.eat_punct('!');
            if (probe.peek_group(Delim::Paren) || probe.peek_group(Delim::Bracket) || probe.peek_group(Delim::Brace)) {
                probe.take_tree();
                c = probe;
                t.kind = TypeKind::Macro;
                return finish(t);
            }
        }
        if (allow_plus && t.qself == kNone && c.peek_punct('+') && !c.peek_op("+=")) {
            c.eat_punct('+');
            QV_TRY(parse_bounds(c, arena, true, depth + 1));
            t.kind = TypeKind::TraitObject;
        }
        return finish(t);
    }
    return c.error("expected type");
}

Result<Range> parse_visibility(Cursor& c) {
    size_t b = c.pos();
    if (!c.peek_keyword("pub")) return Range{idx(b), idx(b)};
    c.eat_keyword("pub");
    if (c.peek_group(Delim::Paren)) {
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
    return Range{idx(b), idx(c.raw_pos())};
}

Status parse_fields(Cursor& c, SyntaxArena& arena, Fields& fields, bool named) {
    while (!c.eof()) {
        Field f;
        f.range.b = idx(c.pos());
        QV_TRY_ASSIGN(f.attrs, parse_outer_attrs(c));
        QV_TRY_ASSIGN(f.vis, parse_visibility(c));
        if (named) {
            c.eat_keyword("unsafe");
            const Token* t = c.peek();
            if (!t || t->kind != Kind::Ident) return c.error("expected identifier");
            f.ident = idx(c.take_ident());
            if (c.peek_op("::") || !c.eat_punct(':')) return c.error("expected `:`");
        }
        QV_TRY_ASSIGN(f.ty, parse_type(c, arena));
        if (named && c.peek_eq()) {  // a default field value, kept verbatim
            c.eat_punct('=');
            verbatim_until_comma(c);
        }
        f.range.e = idx(c.raw_pos());
        fields.list.push_back(std::move(f));
        if (c.eof()) break;
        if (!c.eat_punct(',')) return c.error("expected `,`");
    }
    return {};
}

// Named `{...}` or tuple `(...)` fields at the cursor, if any.
Status parse_fields_group(Cursor& c, SyntaxArena& arena, Fields& fields) {
    Cursor inner = c;
    size_t open = 0;
    if (c.take_group(Delim::Brace, inner, &open)) {
        fields.kind = FieldsKind::Named;
        fields.range = Range{idx(open), idx(c.raw_pos())};
        return parse_fields(inner, arena, fields, true);
    }
    if (c.take_group(Delim::Paren, inner, &open)) {
        fields.kind = FieldsKind::Unnamed;
        fields.range = Range{idx(open), idx(c.raw_pos())};
        return parse_fields(inner, arena, fields, false);
    }
    fields.kind = FieldsKind::Unit;
    return {};
}

Status parse_variants(Cursor& c, SyntaxArena& arena, Vec<Variant>& out) {
    while (!c.eof()) {
        Variant v;
        v.range.b = idx(c.pos());
        QV_TRY_ASSIGN(v.attrs, parse_outer_attrs(c));
        QV_TRY(parse_visibility(c));
        const Token* t = c.peek();
        if (!t || t->kind != Kind::Ident) return c.error("expected identifier");
        v.ident = idx(c.take_ident());
        QV_TRY(parse_fields_group(c, arena, v.fields));
        if (c.peek_eq()) {
            c.eat_punct('=');
            v.discriminant = verbatim_until_comma(c);
            if (v.discriminant.empty()) return c.error("expected expression");
        }
        v.range.e = idx(c.raw_pos());
        out.push_back(std::move(v));
        if (c.eof()) break;
        if (!c.eat_punct(',')) return c.error("expected `,`");
    }
    return {};
}

}  // namespace

Result<uint32_t> parse_type(Cursor& c, SyntaxArena& arena, bool allow_plus, int depth) {
    return parse_type_impl(c, arena, allow_plus, depth);
}

Status parse_turbofish(Cursor& c, SyntaxArena& arena) {
    if (!c.peek_op("::")) return {};
    Cursor t = c;
    t.eat_op("::");
    if (!t.peek_punct('<')) return {};
    c = t;
    PathSegment seg;
    return parse_angle_args(c, arena, seg, 0);
}

Result<Range> parse_expr_path(Cursor& c, SyntaxArena& arena) {
    size_t b = c.pos();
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
    return Range{idx(b), idx(c.raw_pos())};
}

Result<Vec<Attribute>> parse_outer_attrs(Cursor& c) {
    Vec<Attribute> attrs;
    while (c.peek_punct('#')) {
        Cursor probe = c;
        Attribute a;
        a.pound = idx(probe.pos());
        probe.eat_punct('#');
        Cursor inner = probe;
        size_t open = 0;
        if (!probe.take_group(Delim::Bracket, inner, &open)) return probe.error("expected `[`");
        a.bracket = idx(open);
        a.range = Range{a.pound, idx(probe.raw_pos())};
        a.path.b = idx(inner.pos());
        bool leading = inner.eat_op("::");
        size_t first = inner.take_ident();
        if (first == Cursor::npos) return inner.error("expected identifier");
        size_t segments = 1;
        while (inner.peek_op("::")) {
            inner.eat_op("::");
            if (inner.take_ident() == Cursor::npos) return inner.error("expected identifier");
            segments++;
        }
        a.path.e = idx(inner.raw_pos());
        if (!leading && segments == 1) a.single_ident = idx(first);
        if (inner.eof()) {
            a.meta = Attribute::Meta::Path;
            a.after_path = a.path.e;
        } else if (inner.peek_group(Delim::Paren) || inner.peek_group(Delim::Bracket) || inner.peek_group(Delim::Brace)) {
            a.meta = Attribute::Meta::List;
            a.after_path = idx(inner.pos());
        } else if (inner.peek_punct('=')) {
            a.meta = Attribute::Meta::NameValue;
            a.after_path = idx(inner.pos());
        } else {
            a.meta = Attribute::Meta::Path;
            a.after_path = idx(inner.pos());
        }
        attrs.push_back(a);
        c = probe;
    }
    return attrs;
}

Result<Generics> parse_generics(Cursor& c, SyntaxArena& arena) {
    Generics g;
    if (!c.peek_punct('<')) return g;
    g.has_params = true;
    g.lt = idx(c.pos());
    c.eat_punct('<');
    while (true) {
        if (c.peek_punct('>')) break;
        if (c.eof()) return c.error("expected `>`");
        GenericParam p;
        p.range.b = idx(c.pos());
        p.attrs.b = p.range.b;
        QV_TRY(parse_outer_attrs(c));
        p.attrs.e = idx(c.raw_pos());
        if (c.peek_lifetime()) {
            p.kind = ParamKind::Lifetime;
            p.name = idx(c.take_lifetime() + 1);
            if (c.eat_punct(':')) {
                while (c.peek_lifetime()) {
                    c.take_lifetime();
                    if (!c.eat_punct('+')) break;
                }
            }
        } else if (c.eat_keyword("const")) {
            p.kind = ParamKind::Const;
            size_t n = c.take_ident();
            if (n == Cursor::npos) return c.error("expected identifier");
            p.name = idx(n);
            if (!c.eat_punct(':')) return c.error("expected `:`");
            QV_TRY(parse_type(c, arena));
        } else {
            p.kind = ParamKind::Type;
            size_t n = c.take_ident();
            if (n == Cursor::npos) return c.error("expected one of: lifetime, identifier, `const`");
            p.name = idx(n);
            if (c.eat_punct(':') ) QV_TRY(parse_bounds(c, arena, true, 1));
        }
        p.head = Range{p.range.b, idx(c.raw_pos())};
        if (c.peek_eq()) {
            c.eat_punct('=');
            size_t db = c.pos();
            if (p.kind == ParamKind::Const) {
                QV_TRY(parse_const_value(c, arena, 1));
            } else if (p.kind == ParamKind::Type) {
                QV_TRY(parse_type(c, arena));
            } else {
                return c.error("unexpected `=`");
            }
            p.default_value = Range{idx(db), idx(c.raw_pos())};
        }
        p.range.e = idx(c.raw_pos());
        g.params.push_back(p);
        if (c.eat_punct(',')) continue;
        if (c.peek_punct('>')) break;
        return c.error("expected `,` or `>`");
    }
    g.gt = idx(c.pos());
    c.eat_punct('>');
    return g;
}

Status parse_where_clause(Cursor& c, SyntaxArena& arena, WhereClause& w) {
    if (!c.peek_keyword("where")) return {};
    w.present = true;
    w.where_tok = idx(c.pos());
    c.eat_keyword("where");
    w.range.b = idx(c.pos());
    w.range.e = w.range.b;
    while (!c.eof() && !c.peek_group(Delim::Brace) && !c.peek_punct(';')) {
        Range r;
        r.b = idx(c.pos());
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
        r.e = idx(c.raw_pos());
        w.predicates.push_back(r);
        w.trailing_comma = false;
        w.range.e = r.e;
        if (c.eat_punct(',')) {
            w.trailing_comma = true;
            w.range.e = idx(c.raw_pos());
            continue;
        }
        break;
    }
    return {};
}

Result<DeriveInput> parse_derive_input(const TokenStream& tokens) {
    DeriveInput in;
    in.tokens = &tokens;
    Cursor c(tokens);
    in.range.b = idx(c.pos());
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
    in.keyword = idx(c.take_ident());
    size_t name = c.take_ident();
    if (name == Cursor::npos) return c.error("expected identifier");
    in.ident = idx(name);
    QV_TRY_ASSIGN(in.generics, parse_generics(c, in.arena));
    if (in.kind == DataKind::Struct) {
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
        size_t open = 0;
        if (!c.take_group(Delim::Brace, inner, &open)) return c.error("expected `{`");
        if (in.kind == DataKind::Enum) {
            QV_TRY(parse_variants(inner, in.arena, in.variants));
        } else {
            in.fields.kind = FieldsKind::Named;
            in.fields.range = Range{idx(open), idx(c.raw_pos())};
            QV_TRY(parse_fields(inner, in.arena, in.fields, true));
        }
    }
    in.range.e = idx(c.raw_pos());
    if (!c.eof()) return c.error("unexpected token");
    return in;
}

void impl_generics_to(const TokenStream& ts, const Generics& g, TokenStream& out) {
    if (!g.has_params || g.params.empty()) return;
    out.append_range(ts, g.lt, g.lt + 1);
    for (size_t i = 0; i < g.params.size(); ++i) {
        if (i) out.push_punct(',', false, Span::call_site());
        range_to(ts, g.params[i].head, out);
    }
    out.append_range(ts, g.gt, g.gt + 1);
}

void ty_generics_to(const TokenStream& ts, const Generics& g, TokenStream& out) {
    if (!g.has_params || g.params.empty()) return;
    out.append_range(ts, g.lt, g.lt + 1);
    for (size_t i = 0; i < g.params.size(); ++i) {
        if (i) out.push_punct(',', false, Span::call_site());
        const GenericParam& p = g.params[i];
        if (p.kind == ParamKind::Lifetime) out.append_range(ts, p.name - 1, p.name + 1);
        else out.append_range(ts, p.name, p.name + 1);
    }
    out.append_range(ts, g.gt, g.gt + 1);
}

void where_clause_to(const TokenStream& ts, const WhereClause& w, TokenStream& out) {
    if (!w.present || w.predicates.empty()) return;
    out.append_range(ts, w.where_tok, w.where_tok + 1);
    range_to(ts, w.range, out);
}

}  // namespace qv::syntax
