// Token trees: spans, tokens and flat token streams.
#pragma once

#include <cstdint>

#include "tt/base.hpp"
#include "tt/id.hpp"
#include "tt/inline.hpp"
#include "tt/str.hpp"

namespace qv {

// A span is two handles into the host's span table: where the tokens are
// reported (`loc`) and where their names resolve (`res`). Handle 0 is the
// macro call site, 1 the mixed site, and 2.. the spans of input tokens.
struct Span {
    uint32_t loc;
    uint32_t res;

    QV_INLINE constexpr Span() : loc(0), res(0) {}
    QV_INLINE constexpr Span(uint32_t loc_handle, uint32_t res_handle) : loc(loc_handle), res(res_handle) {}

    QV_INLINE static constexpr Span call_site() { return {0, 0}; }
    QV_INLINE static constexpr Span mixed_site() { return {1, 1}; }
    // Handles 0 and 1 stand for the call and the mixed site; the handle of the
    // input span with index i is i + kFirstInput.
    static constexpr uint32_t kFirstInput = 2;
    QV_INLINE static constexpr Span input(uint32_t index) { return {index + kFirstInput, index + kFirstInput}; }
    QV_INLINE static constexpr bool is_input(uint32_t handle) { return handle >= kFirstInput; }
    // The input span index of a handle for which is_input holds.
    QV_INLINE static constexpr uint32_t input_index(uint32_t handle) { return handle - kFirstInput; }

    // Keeps this span's location, resolves names as `other` does.
    QV_INLINE constexpr Span resolved_at(Span other) const { return {loc, other.res}; }
    // Keeps this span's name resolution, reports at `other`'s location.
    QV_INLINE constexpr Span located_at(Span other) const { return {other.loc, res}; }

    QV_INLINE friend constexpr bool operator==(Span a, Span b) { return a.loc == b.loc && a.res == b.res; }
};

enum class Delim : uint8_t { Paren, Brace, Bracket, None };
enum class Kind : uint8_t { Ident, Punct, Literal, Open, Close };

// One entry of a flat token stream. A group is an Open entry, its contents and
// a Close entry; each of the two knows the distance to the other.
struct Token {
    Kind kind = Kind::Punct;
    uint8_t flag = 0;         // Ident: raw; Punct: joint; Open/Close: Delim
    char ch = 0;              // Punct character
    uint8_t known_ascii = 0;  // Ident: known to be an ASCII identifier, not raw
    uint32_t text = 0;        // Ident/Literal: offset into the stream's text
    uint32_t len = 0;         // Ident/Literal: text length
    uint32_t jump = 0;        // Open: index of Close minus own index; Close: own minus Open's
    Span span;                // own span; Open/Close: the delimiter's span
    Span whole;               // Open/Close: the span of the whole group

    QV_INLINE Token() {}

    QV_INLINE bool is_punct(char c) const { return kind == Kind::Punct && ch == c; }
    QV_INLINE bool joint() const { return kind == Kind::Punct && flag != 0; }
    QV_INLINE bool raw() const { return kind == Kind::Ident && flag != 0; }
    QV_INLINE Delim delim() const { return static_cast<Delim>(flag); }
    QV_INLINE bool is_open(Delim d) const { return kind == Kind::Open && delim() == d; }
    // The span that stands for this token as a token tree.
    QV_INLINE Span tree_span() const { return kind == Kind::Open || kind == Kind::Close ? whole : span; }
};

// The index of an entry of a token stream.
using TokenId = Id<struct TokenTag>;

// The id of the entry at position `i`.
QV_INLINE TokenId token_id(size_t i) { return TokenId(static_cast<uint32_t>(i)); }
// The entry `n` places after `i`.
QV_INLINE TokenId entry_after(TokenId i, uint32_t n = 1) { return TokenId(i.index() + n); }

// The entries [b, e) of a token stream.
struct TokenRange {
    TokenId b{0};
    TokenId e{0};

    // The range of the one entry `t`.
    QV_INLINE static TokenRange of(TokenId t) { return {t, entry_after(t)}; }
    QV_INLINE bool empty() const { return !(b < e); }
};

// The entries at positions [b, e).
QV_INLINE TokenRange token_range(size_t b, size_t e) { return {token_id(b), token_id(e)}; }

// An identifier value, owned.
struct Ident {
    String text;  // without `r#`
    bool raw = false;
    Span span;

    String to_string() const { return raw ? "r#" + text : text; }
};

class TokenStream {
public:
    TokenStream() = default;

    QV_INLINE size_t size() const { return toks_.size(); }
    QV_INLINE bool empty() const { return toks_.empty(); }
    // The parser's cursor steps by plain indices: at -O0, ids there cost 0.5%
    // more instructions on a file of 500 derived enums.
    QV_INLINE const Token& operator[](size_t i) const { return toks_[i]; }
    QV_INLINE const Token& operator[](TokenId i) const { return toks_[i.index()]; }
    QV_INLINE Str text(TokenId i) const { return text_of(toks_[i.index()]); }
    Ident ident(TokenId i) const {
        const Token& t = toks_[i.index()];
        return Ident{String(text_of(t)), t.raw(), t.span};
    }
    // Index of the entry after the token tree starting at `i`.
    QV_INLINE size_t next(size_t i) const { return toks_[i].kind == Kind::Open ? i + toks_[i].jump + 1 : i + 1; }
    QV_INLINE TokenId next(TokenId i) const { return token_id(next(i.index())); }
    // Every entry of the stream.
    QV_INLINE TokenRange whole() const { return token_range(0, toks_.size()); }

    void push_ident(Str text, Span span, bool raw = false);
    void push_ident(const Ident& id) { push_ident(id.text, id.span, id.raw); }
    // An identifier the caller knows is ASCII and not raw (a template's),
    // which the wire's encoder then need not check.
    void push_ascii_ident(Str text, Span span);
    void push_punct(char c, bool joint, Span span);
    // Pushes the characters of `op` as puncts, all joint but the last.
    void push_op(Str op, Span span);
    void push_literal(Str text, Span span);
    void open(Delim d, Span whole, Span open, Span close);
    void open(Delim d, Span span) { open(d, span, span, span); }
    void close();
    // Closes the innermost group, giving its closing delimiter `close_span`.
    void close(Span close_span);
    void append(const TokenStream& other);
    // Copies entries [b, e) of `other`. Delimiters whose partner lies outside
    // the range are dropped or closed, so the result is always balanced.
    void append_range(const TokenStream& other, TokenRange r);
    // Makes the identifier entry `i` read as `id`.
    void set_ident(TokenId i, const Ident& id);

    // Renders the tokens as Rust source: trees separated by single spaces,
    // joint puncts glued to what follows.
    String to_string() const;
    String range_to_string(TokenRange r) const;

    friend bool operator==(const TokenStream& a, const TokenStream& b) { return a.to_string() == b.to_string(); }

    QV_INLINE const Vec<Token>& tokens() const { return toks_; }
    // The text of entry `i` starts at text_data() + (*this)[i].text.
    QV_INLINE const char* text_data() const { return text_.data(); }
    // The bytes of text the entries refer to, with any no entry refers to.
    QV_INLINE size_t text_size() const { return text_.size(); }

private:
    // The text of the Ident or Literal entry `t` of this stream.
    QV_INLINE Str text_of(const Token& t) const { return Str(text_.data() + t.text, t.len); }
    uint32_t store(Str s);
    // Appends `close` as the partner of the Open entry `open`.
    void push_close(Token close, uint32_t open);

    Vec<Token> toks_;
    Vec<char> text_;            // the text of every ident and literal, back to back
    Vec<Token> pending_close_;  // of the open groups, innermost last; `jump` is the Open's index
};

// Appending a value's tokens to a stream: every value that generated code
// interpolates has an overload.
inline void to_tokens(const TokenStream& v, TokenStream& out) { out.append(v); }
inline void to_tokens(const Ident& v, TokenStream& out) { out.push_ident(v); }

}  // namespace qv
