#include "derive/model/format_args.hpp"

#include <cstdint>
#include <utility>

#include "derive/model/names.hpp"
#include "tt/keywords.hpp"
#include "tt/lit.hpp"
#include "tt/str.hpp"

namespace qv {

namespace format_args_detail {
namespace {

// A field index written as an integer literal: unsuffixed and within 32 bits.
Result<uint32_t> field_index(Str text, Span span) {
    auto lit = int_parts(text);
    if (!lit || !lit->suffix.empty()) return Error(span, "expected unsuffixed integer");
    auto value = to_u32(*lit);
    if (!value) return Error(span, "number too large to fit in target type");
    return *value;
}

// Whether the stream ends in a `-` joined to what follows.
bool follows_hyphen(const TokenStream& tokens) {
    if (tokens.empty()) return false;
    const Token& last = tokens[tokens.size() - 1];
    return last.is_punct('-') && last.joint();
}

// Whether the stream ends in `::`.
bool follows_path_sep(const TokenStream& tokens) {
    size_t n = tokens.size();
    if (n < 2) return false;
    return tokens[n - 2].is_punct(':') && tokens[n - 2].joint() && tokens[n - 1].is_punct(':');
}

bool is_integer_literal(Str text) { return int_parts(text).has_value(); }

bool starts_with_digit(Str text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// `0.1` read as the two field indexes of `.0.1`.
Opt<std::pair<uint32_t, uint32_t>> index_pair(Str text) {
    size_t dot = text.find('.');
    if (dot == Str::npos || text.find('.', dot + 1) != Str::npos) return nullopt;
    auto first = field_index(text.substr(0, dot), Span::call_site());
    auto second = field_index(text.substr(dot + 1), Span::call_site());
    if (!first || !second) return nullopt;
    return std::make_pair(first.value(), second.value());
}

bool starts_expression_keyword(const Token& t, Str text) {
    if (t.kind != Kind::Ident || t.raw()) return false;
    return is_keyword(text, BeginsExpr);
}

bool starts_expression_punct(const Token& t) {
    if (t.kind != Kind::Punct) return false;
    for (char c : Str("+&!^,/=<|%;*-"))
        if (t.ch == c) return true;
    return false;
}

// One group level of the rewrite: its input, whether the next token begins an
// expression, and the depth of open turbofish lists.
struct Level {
    Cursor input;
    bool begin_expr;
    int depth = 0;
};

// `.name`: the identifier `name` at the user's own span, and its entry in
// `refs`; the format pass names it after the field's binding or a local of
// its name. A keyword that is not raw names no field.
bool take_named_field(Cursor& c, TokenStream& out, Vec<uint32_t>& refs) {
    const Token* after = c.peek_nth(1);
    if (!after || after->kind != Kind::Ident) return false;
    Cursor probe = c;
    probe.eat_punct('.');
    const TokenId name = probe.peek_id();
    if (!after->raw() && is_reserved_word(probe.stream().text(name))) return false;
    probe.take_ident();
    Ident id = probe.stream().ident(name);
    refs.push_back(static_cast<uint32_t>(out.size()));
    out.push_ident(id);
    c = probe;
    return true;
}

// `.0` as the local `_0`, and `.0.1`, one literal to the lexer, as `_0.1`.
Result<bool> take_index_field(Cursor& c, TokenStream& out) {
    const Token* after = c.peek_nth(1);
    if (!after || after->kind != Kind::Literal) return false;
    Cursor probe = c;
    probe.eat_punct('.');
    const TokenId lit = probe.peek_id();
    const Str text = probe.stream().text(lit);
    const Span span = probe.stream()[lit].span;
    // Resolving where the display body binds the fields.
    const Span local = span.resolved_at(Span::call_site());
    if (is_integer_literal(text)) {
        probe.take_literal();
        QV_TRY_ASSIGN(uint32_t index, field_index(text, span));
        out.push_ident(positional_local(index), local);
        c = probe;
        return true;
    }
    if (!starts_with_digit(text)) return false;
    Opt<std::pair<uint32_t, uint32_t>> pair = index_pair(text);
    if (!pair) return false;
    probe.take_literal();
    out.push_ident(positional_local(pair->first), local);
    out.push_punct('.', false, span);
    out.push_literal(decimal(pair->second), span);
    c = probe;
    return true;
}

// `.name`, `.0` or `.0.1` at `c`, which starts an expression: advances past
// it and writes what it becomes, or reports that it is no field reference.
Result<bool> take_field_reference(Cursor& c, TokenStream& out, Vec<uint32_t>& refs) {
    if (take_named_field(c, out, refs)) return true;
    return take_index_field(c, out);
}

// Whether `t` closes a turbofish list; keeps the level's count of open lists.
bool track_turbofish(Level& level, const Token& t, const TokenStream& out) {
    if (t.is_punct('<')) {
        if (level.depth > 0) level.depth++;
        else if (follows_path_sep(out)) level.depth = 1;
    } else if (level.depth > 0 && t.is_punct('>') && !follows_hyphen(out)) {
        level.depth--;
        return true;
    }
    return false;
}

// Whether an expression may begin after `t` (`text` for an identifier).
bool begins_expr_after(const Token& t, Str text, bool closes_turbofish) {
    return starts_expression_keyword(t, text) || (t.is_punct('>') ? !closes_turbofish : starts_expression_punct(t));
}

}  // namespace
}  // namespace format_args_detail

// Groups are walked with an explicit stack of levels, so nesting costs no
// native stack. Every level writes into the one output stream; the Open entry
// of the current group never looks like a `-` or `:`, so the look-behind tests
// see exactly the tokens of the current group.
Result<TokenStream> parse_token_expr(Cursor& input, bool begin_expr, Vec<uint32_t>* field_refs) {
    using namespace format_args_detail;
    Vec<uint32_t> unused;
    Vec<uint32_t>& refs = field_refs ? *field_refs : unused;
    const TokenStream& ts = input.stream();
    TokenStream out;
    Vec<Level> stack;
    stack.push_back(Level{input, begin_expr});
    while (!stack.empty()) {
        Level& level = stack.back();
        Cursor& c = level.input;
        if (c.eof()) {  // the end of a group
            if (stack.size() == 1) input = c;
            stack.pop_back();
            if (!stack.empty()) out.close();
            continue;
        }
        if (c.peek_none_group()) {  // copied whole, never rewritten
            const TokenId i = c.take_tree();
            out.append_range(ts, TokenRange{i, ts.next(i)});
            level.begin_expr = false;
            continue;
        }
        const TokenId i = c.peek_id();
        const Token& t = ts[i];
        if (level.begin_expr && t.is_punct('.')) {
            QV_TRY_ASSIGN(bool rewritten, take_field_reference(c, out, refs));
            if (rewritten) {
                level.begin_expr = false;
                continue;
            }
        }
        const bool closes = track_turbofish(level, t, out);
        level.begin_expr = begins_expr_after(t, t.kind == Kind::Ident ? ts.text(i) : Str(), closes);
        if (t.kind == Kind::Open) {
            Cursor inner = c;
            TokenId open;
            c.take_group(t.delim(), inner, &open);
            out.open(t.delim(), ts[open].whole);
            stack.push_back(Level{inner, true});  // invalidates `level`
            continue;
        }
        c.take_tree();
        out.append_range(ts, TokenRange::of(i));
    }
    return out;
}

}  // namespace qv
