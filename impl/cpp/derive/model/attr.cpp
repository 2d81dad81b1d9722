/*
 * Reads the helper attributes of one struct, enum, variant or field into an `Attrs`, and answers
 * queries on the result. `get_into` walks the list in order and picks a reader by name; `error`
 * goes on to one of three readers, chosen by the first token in its parentheses. A record that is
 * already set marks a repeated attribute, so the target must start empty. The first error ends the
 * walk and leaves the earlier records in place. The records point at the syntax attributes, which
 * must outlive them.
 */
#include "derive/model/attr.hpp"

#include "derive/model/format_args.hpp"
#include "derive/model/unraw.hpp"
#include "syntax/parse.hpp"
#include "tt/lit.hpp"
#include "tt/str.hpp"

namespace qv {

Error attr_error(const Context& cx, const syntax::Attribute& attr, String text) {
    return cx.error_over(attr.range, std::move(text));
}

// ---------------------------------------------------------------------------
// Attribute parsing

namespace attr_detail {
namespace {

// The closing bracket of an attribute.
TokenId bracket_close(const Context&, const syntax::Attribute& attr) { return attr.close; }

// Whether no token follows the path. Invisible groups hold no token of their
// own: `#[«source»]`, as a `$m:meta` fragment arrives, is `#[source]`.
bool nothing_after_path(const Context& cx, const syntax::Attribute& attr) {
    const TokenId close = bracket_close(cx, attr);
    return Cursor(cx.ts(), attr.after_path.index(), close.index(), cx.ts()[close].span).eof();
}

// `#[name]` with nothing after the path.
bool is_bare(const Context& cx, const syntax::Attribute& attr) {
    return attr.meta == syntax::Attribute::Meta::Path && nothing_after_path(cx, attr);
}

// The compiler resolves `#[r#source]` to the helper `source`, so a raw name
// matches too.
bool named(const Context& cx, const syntax::Attribute& attr, Str name) {
    return attr.single_ident.valid() && cx.ts().text(attr.single_ident) == name;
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

// A word of the `#[error(...)]` grammar: an identifier written exactly so, not raw.
struct AttrWord {
    Str word;

    bool peek(Lookahead& look) const { return look.peek_keyword(word); }
    Result<Span> parse(Cursor& c) const {
        if (!c.peek_keyword(word)) return c.error("expected `" + String(word) + "`");
        // Read before the word is eaten, while `peek` still gives the word's own token.
        Span span = c.peek()->span;
        c.eat_keyword(word);
        return span;
    }
};

constexpr AttrWord kw_transparent{"transparent"};
constexpr AttrWord kw_fmt{"fmt"};

// The caller has already seen a string literal at `c`. The duplicate test comes after the
// arguments are read, so a malformed second format string reports its own syntax error first; the
// other two readers keep the same order.
Status parse_format(const Context& cx, Attrs& attrs, const syntax::Attribute& attr, Cursor& c) {
    TokenId lit = c.take_literal();
    DisplayAttr display;
    display.attribute = &attr;
    display.format_text = String(cx.ts().text(lit));
    display.format_span = cx.ts()[lit].span;
    Cursor after_comma = c;
    // `("x")` and `("x",)` both end up with empty `arg_tokens`. For `("x", .0)` this test eats the
    // comma on the copy alone, so `c` still stands before it.
    if (c.eof() || (after_comma.eat_punct(',') && after_comma.eof())) {
        c = after_comma;
    } else {
        // Reading starts at the comma, hence `false`: no expression begins there, but one may
        // begin right after it. So `, .0` turns into `, _0`, and `arg_tokens` keeps its leading
        // comma.
        QV_TRY_ASSIGN(display.arg_tokens, parse_token_expr(c, false, &display.field_refs));
    }
    if (attrs.display) return attr_error(cx, attr, rule(AttrKind::Display).duplicate);
    attrs.display = std::move(display);
    return {};
}

Status parse_transparent(const Context& cx, Attrs& attrs, const syntax::Attribute& attr, Cursor& c) {
    QV_TRY_ASSIGN(Span span, kw_transparent.parse(c));
    if (attrs.transparent) return attr_error(cx, attr, rule(AttrKind::Transparent).duplicate);
    attrs.transparent = MarkerAttr{&attr, span};
    return {};
}

Status parse_fmt(const Context& cx, Attrs& attrs, const syntax::Attribute& attr, Cursor& c) {
    QV_TRY(kw_fmt.parse(c));
    if (!c.eat_punct('=')) return c.error("expected `=`");
    // The path is kept as tokens copied from the item's stream, so the arena is needed just for
    // the parse and can go when this function returns.
    syntax::SyntaxArena scratch;
    QV_TRY_ASSIGN(syntax::Range path, syntax::parse_expr_path(c, scratch));
    if (attrs.fmt) return attr_error(cx, attr, rule(AttrKind::Fmt).duplicate);
    FmtAttr fmt;
    fmt.attribute = &attr;
    syntax::range_to(cx.ts(), path, fmt.formatter_path);
    attrs.fmt = std::move(fmt);
    return {};
}

// `#[error(...)]`: a format string with arguments, `transparent` or `fmt = path`.
Status parse_error_attribute(const Context& cx, Attrs& attrs, const syntax::Attribute& attr) {
    const TokenStream& ts = cx.ts();
    const TokenId close = bracket_close(cx, attr);
    // Turns away `#[error]`, `#[error = "x"]` and `#[error[...]]`. When nothing follows the path
    // there is no argument token to point at, so the error covers the path instead.
    if (attr.meta != syntax::Attribute::Meta::List || !ts[attr.after_path].is_open(Delim::Paren)) {
        const char* text = "expected attribute arguments in parentheses: #[error(...)]";
        if (nothing_after_path(cx, attr)) return Error::over(ts, attr.path, text);
        return Error(ts[attr.after_path].span, text);
    }
    // `outer` runs over everything between the path and the closing bracket. Taking the group
    // moves it past the parentheses and sets `c` to their contents, so each can be checked for
    // leftovers on its own.
    Cursor outer(ts, attr.after_path.index(), close.index(), ts[close].span);
    Cursor c = outer;
    outer.take_group(Delim::Paren, c);
    Lookahead look(c);
    if (look.peek_literal_str()) {
        QV_TRY(parse_format(cx, attrs, attr, c));
    } else if (kw_transparent.peek(look)) {
        QV_TRY(parse_transparent(cx, attrs, attr, c));
    } else if (kw_fmt.peek(look)) {
        QV_TRY(parse_fmt(cx, attrs, attr, c));
    } else {
        return look.error();
    }
    // The readers for `transparent` and `fmt` stop after what they understand, so the extra tokens
    // of `#[error(transparent, x)]` are caught here. The second check covers tokens after the
    // closing parenthesis.
    if (!c.eof()) return Error(c.span(), "unexpected token");
    if (!outer.eof()) return Error(outer.span(), "unexpected token");
    return {};
}

}  // namespace
}  // namespace attr_detail

// Attributes with other names are passed over. Differing forms of `error` fill separate records,
// so `#[error("x")]` next to `#[error(transparent)]` is no duplicate, and no conflict is reported
// here.
Status get_into(const Context& cx, const Vec<syntax::Attribute>& attributes, Attrs& attrs) {
    using namespace attr_detail;
    for (const syntax::Attribute& attr : attributes) {
        if (named(cx, attr, "error")) {
            QV_TRY(parse_error_attribute(cx, attrs, attr));
        } else if (named(cx, attr, "source")) {
            QV_TRY(require_bare(cx, attr));
            if (attrs.source) return attr_error(cx, attr, rule(AttrKind::Source).duplicate);
            attrs.source = MarkerAttr{&attr, joined_span(cx, attr)};
        } else if (named(cx, attr, "backtrace")) {
            QV_TRY(require_bare(cx, attr));
            if (attrs.backtrace) return attr_error(cx, attr, rule(AttrKind::Backtrace).duplicate);
            attrs.backtrace = MarkerAttr{&attr, joined_span(cx, attr)};
        } else if (named(cx, attr, "from")) {
            if (!is_bare(cx, attr)) continue;  // `#[from(...)]` belongs to another derive
            if (attrs.from) return attr_error(cx, attr, rule(AttrKind::From).duplicate);
            attrs.from = MarkerAttr{&attr, joined_span(cx, attr)};
        }
    }
    return {};
}

// The cases are generated from the rows of attrs.def, so a new row is covered without an edit
// here. An attribute that was not written gives nullptr.
const syntax::Attribute* Attrs::find(AttrKind kind) const {
    switch (kind) {
        // clang-format off
#define QV_ATTR(kind, member, ...) case AttrKind::kind: return member ? member->attribute : nullptr;
#include "derive/model/attrs.def"
        // clang-format on
    }
    return nullptr;
}

bool Attrs::any_inherited() const {
    for (const AttrRule& r : kAttrRules)
        if (r.inherited && find(r.kind)) return true;
    return false;
}

// All or nothing: a variant with even one inherited attribute of its own takes none from the enum,
// so the two sets never mix. Copied records still point at the enum's syntax attribute, which is
// where an error on them lands. Call it after the variant's own attributes are read; otherwise
// `get_into` would take the enum's records for duplicates.
void Attrs::inherit(const Attrs& item) {
    if (any_inherited()) return;
#define QV_ATTR(kind, member, record, place, misplaced, not_on_struct, duplicate, inherited) \
    if (inherited) member = item.member;
#include "derive/model/attrs.def"
}

Result<Attrs> get(const Context& cx, const Vec<syntax::Attribute>& attributes) {
    Attrs attrs;
    QV_TRY(get_into(cx, attributes, attrs));
    return attrs;
}

}  // namespace qv
