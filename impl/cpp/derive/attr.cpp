/*
 * Turns the attributes written on an item, variant or field into an `Attrs` record, and rewrites
 * format arguments so that `.name` and `.0` refer to local variables. `get` walks the attributes
 * in source order and matches them by name; an `error` attribute goes on to a parser chosen by its
 * first token inside the parentheses. The tokens after a format string then pass through
 * `parse_token_expr`, which can also be called by itself. The records keep pointers to the syntax
 * attributes, so the list given to `get` must stay in place while the record is used. The first
 * error ends the work.
 */
#include "derive/attr.hpp"

#include "tt/keywords.hpp"

#include <string>

#include "derive/unraw.hpp"
#include "syntax/parse.hpp"
#include "tt/lit.hpp"

namespace qv {

Error attr_error(const Context& cx, const syntax::Attribute& attr, std::string text) {
    return cx.error_over(attr.range, std::move(text));
}

// ---------------------------------------------------------------------------
// Format argument capture

// File-local helpers live in a namespace of their own: the engine may be
// compiled as one translation unit.
namespace attr_impl {
namespace {

// A field index written as an integer literal: unsuffixed and within 32 bits.
Result<uint32_t> field_index(std::string_view text, Span span) {
    // Text that is no integer and an integer with a suffix get the same message, so `0u8` fails
    // here, while `4294967296` parses and fails only at the 32-bit conversion.
    auto lit = int_parts(text);
    if (!lit || !lit->suffix.empty()) return Error(span, "expected unsuffixed integer");
    auto value = to_u32(*lit);
    if (!value) return Error(span, "number too large to fit in target type");
    return *value;
}

// Whether the stream ends in a `-` joined to what follows.
bool follows_hyphen(const TokenStream& tokens) {
    // The joint test tells the arrow `->` from a minus that stands apart from a `>`; without it
    // the arrow in `::<fn() -> u8>` would count as the end of the list.
    if (tokens.empty()) return false;
    const Token& last = tokens[tokens.size() - 1];
    return last.is_punct('-') && last.joint();
}

// Whether the stream ends in `::`.
bool follows_path_sep(const TokenStream& tokens) {
    // Only the first colon has to be joint, since that is what makes the two a path separator;
    // what follows the second does not matter.
    size_t n = tokens.size();
    if (n < 2) return false;
    return tokens[n - 2].is_punct(':') && tokens[n - 2].joint() && tokens[n - 1].is_punct(':');
}

bool is_integer_literal(std::string_view text) { return int_parts(text).has_value(); }

bool starts_with_digit(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// `0.1` read as the two field indexes of `.0.1`.
Opt<std::pair<uint32_t, uint32_t>> index_pair(std::string_view text) {
    size_t dot = text.find('.');
    // Exactly one dot is accepted, and both halves must be plain indexes: `0.1` gives (0, 1),
    // while `0.1f32` gives nothing because of its suffix. The call-site spans are placeholders, as
    // errors from the halves are dropped.
    if (dot == std::string_view::npos || text.find('.', dot + 1) != std::string_view::npos) return nullopt;
    auto first = field_index(text.substr(0, dot), Span::call_site());
    auto second = field_index(text.substr(dot + 1), Span::call_site());
    if (!first || !second) return nullopt;
    return std::make_pair(first.value(), second.value());
}

bool starts_expression_keyword(const Token& t, std::string_view text) {
    // A raw identifier such as `r#return` is an ordinary name, so it cannot introduce an
    // expression.
    if (t.kind != Kind::Ident || t.raw()) return false;
    return is_keyword(text, BeginsExpr);
}

bool starts_expression_punct(const Token& t) {
    if (t.kind != Kind::Punct) return false;
    // `>` is left out on purpose of this set: it may end a generic list or be a comparison, and
    // only the caller knows the depth that decides it.
    for (char c : std::string_view("+&!^,/=<|%;*-"))
        if (t.ch == c) return true;
    return false;
}

// One group level of the rewrite: its input, whether the next token begins an
// expression, and the depth of open turbofish lists.
struct Level {
    // A copy of the cursor, so each level advances by itself and the outer one resumes behind the
    // group it opened.
    Cursor input;
    bool begin_expr;
    // Zero outside a turbofish, where `<` and `>` are taken as operators.
    int depth = 0;
};

}  // namespace
}  // namespace attr_impl

// Groups are walked with an explicit stack of levels, so nesting costs no
// native stack. Every level writes into the one output stream; the Open entry
// of the current group never looks like a `-` or `:`, so the look-behind tests
// see exactly the tokens of the current group.
Result<TokenStream> parse_token_expr(Cursor& input, bool begin_expr) {
    using namespace attr_impl;
    // On success `input` ends behind everything read; on an error it keeps its old position,
    // because it is assigned only when the outermost level finishes.
    const TokenStream& ts = input.stream();
    TokenStream out;
    Vec<Level> stack;
    stack.push_back(Level{input, begin_expr});
    while (!stack.empty()) {
        Level& level = stack.back();
        Cursor& c = level.input;
        if (c.eof()) {
            // The outermost level has no group to close, so it reports its position instead; each
            // nested level closes the group that was opened in `out` when it was pushed.
            if (stack.size() == 1) input = c;
            stack.pop_back();
            if (!stack.empty()) out.close();
            continue;
        }

        // An invisible group is copied whole with nothing inside rewritten, and counts as a
        // finished operand, so a `.0` after it stays a field access.
        if (c.peek_none_group()) {
            size_t i = c.take_tree();
            out.append_range(ts, i, ts.next(i));
            level.begin_expr = false;
            continue;
        }

        const size_t i = c.peek_index();
        const Token& t = ts[i];

        // The dot is shorthand only where an expression can begin: in `, .len` it names a local,
        // in `a.len` it follows an operand and is kept.
        if (level.begin_expr && t.is_punct('.')) {
            const Token* after = c.peek_nth(1);
            if (after && after->kind == Kind::Ident) {
                Cursor probe = c;
                probe.eat_punct('.');
                size_t id = probe.peek_index();
                // An unraw reserved word cannot name a local, so its dot falls through and is
                // copied; a raw name such as `.r#type` is accepted.
                if (after->raw() || !is_reserved_word(ts.text(id))) {
                    c = probe;  // `.name` is the local `name`, copied next
                    level.begin_expr = false;
                    continue;
                }
            } else if (after && after->kind == Kind::Literal) {
                Cursor probe = c;
                probe.eat_punct('.');
                size_t lit = probe.peek_index();
                std::string_view text = ts.text(lit);
                Span span = ts[lit].span;
                if (is_integer_literal(text)) {
                    probe.take_literal();
                    // A bad index such as `.0u8` is a hard error here, not a reason to copy the
                    // tokens unchanged.
                    QV_TRY_ASSIGN(uint32_t index, field_index(text, span));
                    out.push_ident(positional_local(index), span);
                    c = probe;
                    level.begin_expr = false;
                    continue;
                }
                // The lexer reads `.0.1` as a dot and the float `0.1`. It is split into the local
                // of field 0, a dot and the literal `1`, all with the float's span. A literal that
                // is no pair, such as `5e3`, is copied as written.
                if (starts_with_digit(text)) {
                    if (auto pair = index_pair(text)) {
                        probe.take_literal();
                        out.push_ident(positional_local(pair->first), span);
                        out.push_punct('.', false, span);
                        out.push_literal(std::to_string(pair->second), span);
                        c = probe;
                        level.begin_expr = false;
                        continue;
                    }
                }
            }
        }

        bool closes_generics = false;
        // `<` opens a list only after `::` or inside an open one. In `collect::<Vec<u8>>` the
        // depth goes 1, 2, 1, 0. The look-behind reads `out`, so it must run before the current
        // token is appended.
        if (t.is_punct('<')) {
            if (level.depth > 0) level.depth++;
            else if (follows_path_sep(out)) level.depth = 1;
        } else if (level.depth > 0 && t.is_punct('>')) {
            if (!follows_hyphen(out)) {
                level.depth--;
                closes_generics = true;
            }
        }

        // After a `>` that closes a list no expression begins, but after a comparison one does, so
        // `.0` is rewritten in `a > .0`. For an opening delimiter this yields false, which keeps
        // the `.0` in `(x).0` a field access once the group is done.
        level.begin_expr = starts_expression_keyword(t, t.kind == Kind::Ident ? ts.text(i) : std::string_view()) ||
                           (t.is_punct('>') ? !closes_generics : starts_expression_punct(t));

        if (t.kind == Kind::Open) {
            Cursor inner = c;
            size_t open = 0;
            // The outer cursor has to step past the group before the push, since the push may move
            // the levels and leave `c` dangling.
            c.take_group(t.delim(), inner, &open);
            out.open(t.delim(), ts[open].whole);
            stack.push_back(Level{inner, true});  // invalidates `level`
            continue;
        }
        c.take_tree();
        out.append_range(ts, i, i + 1);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Attribute parsing

namespace attr_impl {
namespace {

// The closing bracket of an attribute.
TokenId bracket_close(const Context&, const syntax::Attribute& attr) { return attr.close; }

// `#[name]` with nothing after the path.
bool is_bare(const Context& cx, const syntax::Attribute& attr) {
    // The second test is needed as well: a path may be followed by stray tokens before the
    // bracket.
    return attr.meta == syntax::Attribute::Meta::Path && attr.after_path == bracket_close(cx, attr);
}

bool named(const Context& cx, const syntax::Attribute& attr, std::string_view name) {
    // A path of several segments has no single identifier, so `#[other::error]` is passed over,
    // and so is the raw `#[r#error]`.
    if (!attr.single_ident.valid()) return false;
    return !cx.ts()[attr.single_ident].raw() && cx.ts().text(attr.single_ident) == name;
}

// From the attribute's `#` to its `]`, or its name when the host cannot join.
Span joined_span(const Context& cx, const syntax::Attribute& attr) {
    auto joined = cx.host.join(cx.ts()[attr.pound].span, cx.ts()[attr.bracket].whole);
    return joined ? *joined : cx.ts()[attr.single_ident].span;
}

Status require_bare(const Context& cx, const syntax::Attribute& attr) {
    if (is_bare(cx, attr)) return {};
    return Error(cx.ts()[attr.after_path].span, "unexpected token in attribute");
}

namespace kw {

// A word of the `#[error(...)]` grammar: an identifier written exactly so, not raw.
struct Keyword {
    std::string_view word;

    bool peek(Lookahead& look) const { return look.peek_keyword(word); }
    Result<Span> parse(Cursor& c) const {
        // The word is checked again here, so parsing gives a proper error even if nobody peeked
        // first.
        if (!c.peek_keyword(word)) return c.error("expected `" + std::string(word) + "`");
        Span span = c.peek()->span;
        c.eat_keyword(word);
        return span;
    }
};

constexpr Keyword transparent{"transparent"};
constexpr Keyword fmt{"fmt"};

}  // namespace kw

// The cursor must stand on a string literal, which the caller has peeked; it is taken without a
// further check.
Status parse_format(const Context& cx, Attrs& attrs, const syntax::Attribute& attr, Cursor& c) {
    size_t lit = c.take_literal();
    Display display;
    display.attribute = &attr;
    display.format_text = std::string(cx.ts().text(lit));
    display.format_span = cx.ts()[lit].span;
    // The comma is tried on a copy. `"text"` and `"text",` both end with no arguments, while for
    // `"text", .0` the original cursor still stands before the comma, so `arg_tokens` begins with
    // it. That is why the rewrite starts with `begin_expr` false: the comma itself turns it on.
    Cursor after_comma = c;
    if (c.eof() || (after_comma.eat_punct(',') && after_comma.eof())) {
        c = after_comma;
    } else {
        QV_TRY_ASSIGN(display.arg_tokens, parse_token_expr(c, false));
    }
    display.needs_write_macro = !display.arg_tokens.empty();
    // The duplicate test comes after parsing, so a mistake in the second attribute's arguments is
    // reported before the repetition.
    if (attrs.display) return attr_error(cx, attr, "only one #[error(...)] attribute is allowed");
    attrs.display = std::move(display);
    return {};
}

Status parse_transparent(const Context& cx, Attrs& attrs, const syntax::Attribute& attr, Cursor& c) {
    QV_TRY_ASSIGN(Span span, kw::transparent.parse(c));
    if (attrs.transparent) return attr_error(cx, attr, "duplicate #[error(transparent)] attribute");
    attrs.transparent = Transparent{&attr, span};
    return {};
}

Status parse_fmt(const Context& cx, Attrs& attrs, const syntax::Attribute& attr, Cursor& c) {
    QV_TRY(kw::fmt.parse(c));
    if (!c.eat_punct('=')) return c.error("expected `=`");
    // The arena only serves the parse; the result is a token range into the item's stream, so it
    // may be dropped at the end of the function.
    syntax::SyntaxArena scratch;
    QV_TRY_ASSIGN(syntax::Range path, syntax::parse_expr_path(c, scratch));
    if (attrs.fmt) return attr_error(cx, attr, "duplicate #[error(fmt = ...)] attribute");
    Fmt fmt;
    fmt.attribute = &attr;
    syntax::range_to(cx.ts(), path, fmt.formatter_path);
    attrs.fmt = std::move(fmt);
    return {};
}

// `#[error(...)]`: a format string with arguments, `transparent` or `fmt = path`.
Status parse_error_attribute(const Context& cx, Attrs& attrs, const syntax::Attribute& attr) {
    const TokenStream& ts = cx.ts();
    const TokenId close = bracket_close(cx, attr);
    // `#[error]` has no token to point at, so the error covers the path; `#[error = "x"]` and
    // `#[error{}]` are reported at the token after the path.
    if (attr.meta != syntax::Attribute::Meta::List || !ts[attr.after_path].is_open(Delim::Paren)) {
        const char* text = "expected attribute arguments in parentheses: #[error(...)]";
        if (attr.after_path == close) return Error::over(ts, attr.path, text);
        return Error(ts[attr.after_path].span, text);
    }
    // Two cursors are used: `outer` runs up to the closing bracket and `c` inside the parentheses.
    // Each must be at its end afterwards, which refuses leftovers within the parentheses as well
    // as in `#[error("x") y]`.
    Cursor outer(ts, attr.after_path.index(), close.index(), ts[close].span);
    Cursor c = outer;
    outer.take_group(Delim::Paren, c);
    Lookahead look(c);
    if (look.peek_literal_str()) {
        QV_TRY(parse_format(cx, attrs, attr, c));
    } else if (kw::transparent.peek(look)) {
        QV_TRY(parse_transparent(cx, attrs, attr, c));
    } else if (kw::fmt.peek(look)) {
        QV_TRY(parse_fmt(cx, attrs, attr, c));
    } else {
        return look.error();
    }
    if (!c.eof()) return Error(c.span(), "unexpected token");
    if (!outer.eof()) return Error(outer.span(), "unexpected token");
    return {};
}

}  // namespace
}  // namespace attr_impl

Result<Attrs> get(const Context& cx, const Vec<syntax::Attribute>& attributes) {
    using namespace attr_impl;
    Attrs attrs;
    // Unknown names are skipped without an error. Only a repeat of the same kind is refused here;
    // different kinds on one node are all recorded, and a bad combination is left to validation.
    for (const syntax::Attribute& attr : attributes) {
        if (named(cx, attr, "error")) {
            QV_TRY(parse_error_attribute(cx, attrs, attr));
        } else if (named(cx, attr, "source")) {
            QV_TRY(require_bare(cx, attr));
            if (attrs.source) return attr_error(cx, attr, "duplicate #[source] attribute");
            attrs.source = Source{&attr, joined_span(cx, attr)};
        } else if (named(cx, attr, "backtrace")) {
            QV_TRY(require_bare(cx, attr));
            if (attrs.backtrace) return attr_error(cx, attr, "duplicate #[backtrace] attribute");
            attrs.backtrace = &attr;
        } else if (named(cx, attr, "from")) {
            if (!is_bare(cx, attr)) continue;  // `#[from(...)]` belongs to another derive
            if (attrs.from) return attr_error(cx, attr, "duplicate #[from] attribute");
            attrs.from = From{&attr, joined_span(cx, attr)};
        }
    }
    return attrs;
}

}  // namespace qv
