/*
 * Builds flat token streams and prints them back as source text. Entries go into toks_, while the
 * characters of identifiers and literals gather in text_, where entries refer to them by offset
 * and length. Opening a group parks its Close in pending_close_, and closing it moves that entry
 * into the stream and links the pair by their distance. Groups must therefore be closed innermost
 * first, and a stream is balanced only once pending_close_ is empty. Copying from another stream
 * has to shift text offsets, and for a partial range it also rebuilds the links between
 * delimiters.
 */
#include "tt/tt.hpp"

#include "tt/fail.hpp"
#include "tt/keywords.hpp"

namespace qv {

// Returns an offset rather than a pointer, so entries stay valid when text_ reallocates.
uint32_t TokenStream::store(Str s) {
    auto off = static_cast<uint32_t>(text_.size());
    text_.append(s.data(), s.size());
    return off;
}

void TokenStream::append(const TokenStream& other) {
    if (!other.pending_close_.empty()) {  // an open group gets its Close here
        append_range(other, other.whole());
        return;
    }
    // A balanced stream: its entries keep their relative jumps; only the text
    // offsets move.
    auto base = static_cast<uint32_t>(text_.size());
    size_t first = toks_.size();
    text_.append(other.text_.data(), other.text_.size());
    toks_.append(other.toks_.data(), other.toks_.size());
    // With no text here beforehand, the copied offsets are already right.
    if (base == 0) return;
    // Puncts and delimiters are shifted too, which is harmless because their text offset is not
    // used for a lookup.
    for (Token *t = toks_.data() + first, *e = toks_.end(); t != e; ++t) t->text += base;
}

void TokenStream::push_ident(Str text, Span span, bool raw) {
    Token t;
    t.kind = Kind::Ident;
    t.flag = raw ? 1 : 0;
    t.len = static_cast<uint32_t>(text.size());
    t.text = store(text);
    t.span = span;
    toks_.push_back_inline(t);
}

// The new text goes to the end of text_ and the old bytes stay there unreferenced, so no other
// entry's offset moves. The number of entries is unchanged as well, which keeps the group
// distances valid.
void TokenStream::set_ident(TokenId i, const Ident& id) {
    Token& t = toks_[i.index()];
    if (t.kind != Kind::Ident) throw Fail("set_ident on an entry that is no identifier");
    t.flag = id.raw ? 1 : 0;
    // The new name may be raw or hold non-ASCII characters, so an earlier promise no longer holds.
    t.known_ascii = 0;
    t.len = static_cast<uint32_t>(id.text.size());
    t.text = store(id.text);
    t.span = id.span;
}

void TokenStream::push_ascii_ident(Str text, Span span) {
    Token t;
    t.kind = Kind::Ident;
    t.known_ascii = 1;
    t.len = static_cast<uint32_t>(text.size());
    t.text = store(text);
    t.span = span;
    toks_.push_back_inline(t);
}

void TokenStream::push_punct(char c, bool joint, Span span) {
    Token t;
    t.kind = Kind::Punct;
    t.flag = joint ? 1 : 0;
    t.ch = c;
    t.span = span;
    toks_.push_back_inline(t);
}

// For `..=` this pushes a joint `.`, another joint `.` and a final `=` that is not joint. An empty
// `op` pushes nothing.
void TokenStream::push_op(Str op, Span span) {
    for (size_t i = 0; i < op.size(); ++i) push_punct(op[i], i + 1 < op.size(), span);
}

void TokenStream::push_literal(Str text, Span span) {
    Token t;
    t.kind = Kind::Literal;
    t.len = static_cast<uint32_t>(text.size());
    t.text = store(text);
    t.span = span;
    toks_.push_back_inline(t);
}

void TokenStream::open(Delim d, Span whole, Span open, Span close) {
    Token t;
    t.kind = Kind::Open;
    t.flag = static_cast<uint8_t>(d);
    t.span = open;
    t.whole = whole;
    Token c;
    c.kind = Kind::Close;
    c.flag = static_cast<uint8_t>(d);
    c.span = close;
    c.whole = whole;
    // Must be read before the Open is pushed, while the size still equals the index the Open will
    // get.
    c.jump = static_cast<uint32_t>(toks_.size());  // the Open's index until the group closes
    toks_.push_back_inline(t);
    pending_close_.push_back(c);
}

void TokenStream::close() {
    if (pending_close_.empty()) throw Fail("TokenStream::close without open");
    Token c = pending_close_.back();
    pending_close_.pop_back();
    push_close(c, c.jump);
}

// The Close lands at the current size, so the distance is taken before pushing. With the Open at 3
// and two entries after it, the size is 6 and both get jump 3; next(3) then gives 3 + 3 + 1 = 7.
void TokenStream::push_close(Token close, uint32_t open) {
    const auto jump = static_cast<uint32_t>(toks_.size()) - open;
    close.jump = jump;
    toks_[open].jump = jump;
    toks_.push_back_inline(close);
}

// The span is changed while the Close is still parked. With no open group nothing is touched, and
// close() throws.
void TokenStream::close(Span close_span) {
    if (!pending_close_.empty()) pending_close_.back().span = close_span;
    close();
}

// Walks the range entry by entry and links each pair afresh, since dropped delimiters change the
// distances. A range reaching past the end is cut to the size of `other`, and one starting there
// copies nothing.
void TokenStream::append_range(const TokenStream& other, TokenRange r) {
    const size_t b = r.b.index();
    size_t e = r.e.index();
    if (e > other.size()) e = other.size();
    // Opens copied from `other` whose Close is still to come, as indices here.
    Vec<uint32_t> opened;
    for (size_t i = b; i < e; ++i) {
        const Token& src = other.toks_[i];
        switch (src.kind) {
            // Text is stored again because the offset in `src` counts from the start of the other
            // stream's text. The known_ascii mark is not carried over.
            case Kind::Ident: push_ident(other.text_of(src), src.span, src.raw()); break;
            case Kind::Literal: push_literal(other.text_of(src), src.span); break;
            case Kind::Punct: toks_.push_back(src); break;
            case Kind::Open:
                opened.push_back(static_cast<uint32_t>(toks_.size()));
                // The jump copied here is still the one from `other`; push_close overwrites it
                // when the partner arrives.
                toks_.push_back(src);
                break;
            case Kind::Close: {
                if (opened.empty()) break;  // its Open lies before the range
                push_close(src, opened.back());
                opened.pop_back();
                break;
            }
        }
    }
    // Missing closers are added innermost first: a range holding `( [ a` ends up as `( [ a ] )`.
    while (!opened.empty()) {  // the range ended inside a group
        uint32_t o = opened.back();
        opened.pop_back();
        Token c;
        c.kind = Kind::Close;
        c.flag = toks_[o].flag;
        // The range holds no closing delimiter to take a span from, so the span of the whole group
        // stands in.
        c.span = toks_[o].whole;
        c.whole = toks_[o].whole;
        push_close(c, o);
    }
}

namespace tt_detail {
namespace {

// The 0 for Delim::None is not printed, as range_to_string skips such delimiters before it asks
// for a character.
char open_char(Delim d) {
    switch (d) {
        case Delim::Paren: return '(';
        case Delim::Brace: return '{';
        case Delim::Bracket: return '[';
        case Delim::None: return 0;
    }
    return 0;
}

char close_char(Delim d) {
    switch (d) {
        case Delim::Paren: return ')';
        case Delim::Brace: return '}';
        case Delim::Bracket: return ']';
        case Delim::None: return 0;
    }
    return 0;
}

}  // namespace
}  // namespace tt_detail

// Prints entries in order, deciding before each one whether a space separates it from `prev`. The
// first matching rule in the chain wins, so their order matters. Stream equality compares this
// output, which means spans play no part in it and a changed spacing rule can change which streams
// count as equal.
String TokenStream::range_to_string(TokenRange r) const {
    const size_t b = r.b.index(), e = r.e.index();
    using namespace tt_detail;
    String out;
    const Token* prev = nullptr;
    bool prev_completes_path_sep = false;
    bool prev_in_range_op = false;  // `prev` is the last `.` of `..`
    for (size_t i = b; i < e && i < toks_.size(); ++i) {
        const Token& t = toks_[i];
        bool space = prev != nullptr;
        if (prev) {
            // The second colon must lie inside the range too, otherwise a lone `:` at its end
            // would be treated as a path separator.
            bool starts_path_sep = t.is_punct(':') && t.joint() && i + 1 < e && toks_[i + 1].is_punct(':');
            // Only braces get inner spaces: `{ a }` but `(a)` and `[a]`. An empty group prints as
            // `{}`, because an Open directly followed by a Close takes no space.
            if (prev->kind == Kind::Open) space = prev->delim() == Delim::Brace && t.kind != Kind::Close;
            else if (t.kind == Kind::Close) space = t.delim() == Delim::Brace && prev->kind != Kind::Open;
            else if (prev->kind == Kind::Ident && !prev->raw() && !is_keyword(text_of(*prev), NeverPath) &&
                     (starts_path_sep || (t.is_punct('!') && !t.joint())))
                space = false;
            else if (prev->joint()) space = false;
            else if (t.kind == Kind::Punct && (t.ch == ',' || t.ch == ';')) space = false;
            else if (prev_completes_path_sep && t.kind != Kind::Punct) space = false;
            else if (prev->is_punct('#') && t.is_open(Delim::Bracket)) space = false;
            else if (t.is_punct('.') && !(i + 1 < e && toks_[i + 1].is_punct('.')) &&
                     (prev->kind == Kind::Ident || prev->kind == Kind::Close || prev->is_punct('?')))
                space = false;  // `a.b`, `f().g`, `x?.y`
            else if (t.is_punct('?') && (prev->kind == Kind::Ident || prev->kind == Kind::Close))
                space = false;  // `f()?`
            else if (prev->is_punct('.') && !prev->joint() && !prev_in_range_op &&
                     (t.kind == Kind::Ident || t.kind == Kind::Literal))
                space = false;
            else if (t.is_open(Delim::Paren) &&
                     ((prev->kind == Kind::Ident && (prev->raw() || !is_keyword(text_of(*prev), NeverPath))) ||
                      prev->is_punct('!')))
                space = false;  // a call or a macro, not `match (..)`
        }
        if (t.kind == Kind::Open && t.delim() == Delim::None) {
            prev = &t;
            continue;  // invisible delimiters print nothing
        }
        if (t.kind == Kind::Close && t.delim() == Delim::None) {
            prev = &t;
            continue;
        }
        if (space) out.push_back(' ');
        switch (t.kind) {
            case Kind::Ident:
                if (t.raw()) out += "r#";
                out += text_of(t);
                break;
            case Kind::Literal: out += text_of(t); break;
            case Kind::Punct: out.push_back(t.ch); break;
            case Kind::Open: out.push_back(open_char(t.delim())); break;
            case Kind::Close: out.push_back(close_char(t.delim())); break;
        }
        // Both flags compare the entry just printed with the one before it, so they must be
        // computed before `prev` moves on. In `a::b` the first is set at the second colon, which
        // is not joint but follows a joint one.
        prev_completes_path_sep = t.is_punct(':') && !t.joint() && prev && prev->is_punct(':') && prev->joint();
        prev_in_range_op = t.is_punct('.') && prev && prev->is_punct('.') && prev->joint();
        prev = &t;
    }
    return out;
}

String TokenStream::to_string() const { return range_to_string(whole()); }

}  // namespace qv
