/*
 * Walks a flat token stream token by token while hiding the invisible (`Delim::None`) groups in
 * it. Consumers mostly pair a peek with a store to `pos_`, so a failed match leaves the next
 * visible token unchanged. `pos_` rests right after the last consumed entry, possibly on an
 * invisible Close, and `pos()` works out the next visible entry from there. A taken group's
 * contents get a cursor of their own that ends before the group's Close. `Lookahead` notes each
 * failed peek on a cursor and words one error from them.
 */
#include "syntax/cursor.hpp"

namespace qv {

// Other groups are taken whole, and a group's scope ends before its own Close, so a Close met here
// ends an invisible group that was stepped into.
void Cursor::skip_closes() {
    while (pos_ < end_ && (*ts_)[pos_].kind == Kind::Close) ++pos_;
}

// Closes and invisible opens can alternate, hence the loop. With entries Open, Open, `a`, Close,
// Close, `b`, position 0 moves to 2, and position 3, right after `a`, moves to 5.
void Cursor::ignore_none() {
    while (true) {
        skip_closes();
        if (pos_ < end_ && (*ts_)[pos_].is_open(Delim::None)) {
            ++pos_;
            continue;
        }
        break;
    }
}

size_t Cursor::boundary_pos() const {
    Cursor c = *this;
    c.ignore_none();
    return c.pos_;
}

bool Cursor::eof() const { return pos() >= end_; }

const Token* Cursor::peek() const {
    size_t p = pos();
    return p < end_ ? &(*ts_)[p] : nullptr;
}

TokenId Cursor::peek_id() const { return token_id(pos()); }

// Counts token trees, not characters or entries: a whole group is one step, while `::` is two. In
// `::<T>` the `<` is therefore `peek_nth(2)`.
const Token* Cursor::peek_nth(size_t n) const {
    Cursor c = *this;
    for (size_t k = 0; k < n; ++k) {
        c.ignore_none();
        if (c.pos_ >= c.end_) return nullptr;
        c.pos_ = c.ts_->next(c.pos_);
    }
    return c.peek();
}

Span Cursor::span() const {
    const Token* t = peek();
    return t ? t->tree_span() : end_span_;
}

bool Cursor::peek_punct(char c) const {
    const Token* t = peek();
    return t && t->is_punct(c);
}

bool Cursor::peek_op(Str op) const {
    // Operators never straddle group boundaries, so look at raw entries.
    size_t p = pos();
    // The last character's own jointness is not tested, so `<` also matches the start of `<=`;
    // callers that must tell them apart test the longer operator as well.
    for (size_t k = 0; k < op.size(); ++k) {
        if (p + k >= end_) return false;
        const Token& t = (*ts_)[p + k];
        if (!t.is_punct(op[k])) return false;
        if (k + 1 < op.size() && !t.joint()) return false;
    }
    return true;
}

bool Cursor::peek_eq() const {
    if (!peek_punct('=')) return false;
    return !(peek_op("==") || peek_op("=>"));
}

bool Cursor::peek_ident() const {
    const Token* t = peek();
    return t && t->kind == Kind::Ident;
}

bool Cursor::peek_keyword(Str word) const {
    const Token* t = peek();
    return t && t->kind == Kind::Ident && !t->raw() && ts_->text(peek_id()) == word;
}

bool Cursor::peek_lifetime() const {
    size_t p = pos();
    return p + 1 < end_ && (*ts_)[p].is_punct('\'') && (*ts_)[p].joint() && (*ts_)[p + 1].kind == Kind::Ident;
}

bool Cursor::peek_literal() const {
    const Token* t = peek();
    return t && t->kind == Kind::Literal;
}

bool Cursor::peek_group(Delim d) const {
    if (d == Delim::None) return peek_none_group();
    const Token* t = peek();
    return t && t->is_open(d);
}

// Avoids `pos()`, which would step inside the very group being looked for.
bool Cursor::peek_none_group() const {
    Cursor c = *this;
    c.skip_closes();
    return c.pos_ < c.end_ && (*ts_)[c.pos_].is_open(Delim::None);
}

bool Cursor::eat_punct(char c) {
    if (!peek_punct(c)) return false;
    pos_ = pos() + 1;
    return true;
}

bool Cursor::eat_op(Str op) {
    if (!peek_op(op)) return false;
    pos_ = pos() + op.size();
    return true;
}

bool Cursor::eat_keyword(Str word) {
    if (!peek_keyword(word)) return false;
    pos_ = pos() + 1;
    return true;
}

TokenId Cursor::take_ident() {
    if (!peek_ident()) return TokenId();
    size_t p = pos();
    pos_ = p + 1;
    return token_id(p);
}

TokenId Cursor::take_literal() {
    if (!peek_literal()) return TokenId();
    size_t p = pos();
    pos_ = p + 1;
    return token_id(p);
}

TokenId Cursor::take_lifetime() {
    if (!peek_lifetime()) return TokenId();
    size_t p = pos();
    pos_ = p + 2;
    return token_id(p);
}

TokenId Cursor::take_lifetime_name() {
    TokenId quote = take_lifetime();
    return quote.valid() ? entry_after(quote) : TokenId();
}

// `jump` is the distance from Open to Close: for `(a)` at entry 0 it is 2, so `inner` covers entry
// 1 and this cursor moves to 3. `inner` takes the Close's span as its end span, so running out of
// tokens inside is reported at the closing delimiter.
bool Cursor::take_group(Delim d, Cursor& inner, TokenId* open) {
    if (d == Delim::None) return take_none_group(inner, open);
    if (!peek_group(d)) return false;
    size_t p = pos();
    const Token& t = (*ts_)[p];
    size_t close = p + t.jump;
    inner = Cursor(*ts_, p + 1, close, (*ts_)[close].span);
    if (open) *open = token_id(p);
    pos_ = close + 1;
    return true;
}

bool Cursor::take_none_group(Cursor& inner, TokenId* open) {
    skip_closes();
    if (!(pos_ < end_ && (*ts_)[pos_].is_open(Delim::None))) return false;
    size_t p = pos_;
    size_t close = p + (*ts_)[p].jump;
    inner = Cursor(*ts_, p + 1, close, (*ts_)[close].span);
    if (open) *open = token_id(p);
    pos_ = close + 1;
    return true;
}

TokenId Cursor::take_tree() {
    // Empty invisible groups hold no tree; step over them.
    skip_closes();
    // A jump of 1 means the Close follows at once, so the pair is two entries. An invisible group
    // with contents is returned whole instead.
    while (pos_ < end_ && (*ts_)[pos_].is_open(Delim::None) && (*ts_)[pos_].jump == 1) {
        pos_ += 2;
        skip_closes();
    }
    if (pos_ >= end_) return TokenId();
    size_t p = pos_;
    pos_ = ts_->next(p);
    return token_id(p);
}

Error Cursor::error(String text) const {
    if (eof()) return Error(end_span_, "unexpected end of input, " + text);
    return Error(span(), std::move(text));
}

Error Cursor::error(const char* text) const { return error(String(text)); }

bool Lookahead::peek_literal_str() {
    if (c_.peek_literal() && is_str_literal(c_.stream().text(c_.peek_id()))) return true;
    expected_.emplace_back("string literal");
    return false;
}

bool Lookahead::peek_keyword(Str word) {
    if (c_.peek_keyword(word)) return true;
    String quoted = "`";  // appended: a prepend trips g++ 12's -Wrestrict at -O2
    quoted += word;
    quoted += '`';
    expected_.push_back(std::move(quoted));
    return false;
}

// Wording depends on how many peeks failed: none gives "unexpected token", one gives "expected X",
// more give a comma-separated list in the order tried. At the end of the scope the list follows
// "unexpected end of input".
Error Lookahead::error() const {
    String text;
    if (expected_.empty()) {
        text = "unexpected token";
    } else if (expected_.size() == 1) {
        text = "expected " + expected_[0];
    } else {
        text = "expected one of: ";
        for (size_t i = 0; i < expected_.size(); ++i) {
            if (i) text += ", ";
            text += expected_[i];
        }
    }
    if (c_.eof())
        return Error(c_.end_span(), expected_.empty() ? "unexpected end of input" : "unexpected end of input, " + text);
    return Error(c_.span(), text);
}

// Within a literal, `r` followed by `"` or `#` can only start a raw string. `b"x"` and `c"x"` fail
// on their first letter.
bool is_str_literal(Str text) {
    if (text.empty()) return false;
    if (text[0] == '"') return true;
    return text.size() >= 2 && text[0] == 'r' && (text[1] == '"' || text[1] == '#');
}

}  // namespace qv
