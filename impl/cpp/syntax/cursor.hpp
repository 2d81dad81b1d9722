// A cheap, copyable parse position over a flat token stream. A trial parse is
// a copy of the cursor. Groups without delimiters are stepped into
// transparently by every operation except `peek_group` and `take_group` of
// `Delim::None` (`peek_none_group`, `take_none_group`) and `take_tree`.
#pragma once

#include "syntax/error.hpp"
#include "tt/base.hpp"
#include "tt/inline.hpp"
#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

class Cursor {
public:
    // Scope [b, e) of `ts`; `end_span` stands for the end of the scope in errors.
    Cursor(const TokenStream& ts, size_t b, size_t e, Span end_span)
        : ts_(&ts), pos_(b), end_(e), end_span_(end_span) {}
    explicit Cursor(const TokenStream& ts) : Cursor(ts, 0, ts.size(), Span::call_site()) {}

    const TokenStream& stream() const { return *ts_; }
    // Index of the next entry, with invisible group boundaries skipped.
    QV_INLINE size_t pos() const {
        if (pos_ < end_) {
            const Token& t = (*ts_)[pos_];
            if (t.kind != Kind::Close && !t.is_open(Delim::None)) return pos_;
        }
        return boundary_pos();
    }
    size_t raw_pos() const { return pos_; }
    size_t end() const { return end_; }
    Span end_span() const { return end_span_; }
    bool eof() const;
    // The next token (or group opening), invisible groups stepped into.
    const Token* peek() const;
    // The n-th token tree ahead (0 = next).
    const Token* peek_nth(size_t n) const;
    TokenId peek_id() const;  // the entry of peek(); only valid when !eof()
    // Span of the next token tree, or the end span at the end of the scope.
    Span span() const;

    bool peek_punct(char c) const;
    // Puncts forming `op`, every character but the last joint to the next.
    bool peek_op(Str op) const;
    // `=` that does not begin `==` (or `=>`).
    bool peek_eq() const;
    bool peek_ident() const;
    bool peek_keyword(Str word) const;  // identifier written exactly so, not raw
    bool peek_lifetime() const;
    bool peek_literal() const;
    bool peek_group(Delim d) const;
    bool peek_none_group() const;  // without stepping into it

    // Consumers: advance on success.
    bool eat_punct(char c);
    bool eat_op(Str op);
    bool eat_keyword(Str word);
    // The consumed token, or an invalid id.
    TokenId take_ident();
    TokenId take_literal();
    TokenId take_lifetime();       // the `'`; the name follows it
    TokenId take_lifetime_name();  // the name after the `'`
    // Enters a group: returns a cursor over its contents and moves past it;
    // `open` gets the group's Open entry.
    bool take_group(Delim d, Cursor& inner, TokenId* open = nullptr);
    bool take_none_group(Cursor& inner, TokenId* open = nullptr);
    // One token tree: a single token or a whole group (invisible ones too),
    // or an invalid id at the end.
    TokenId take_tree();

    Error error(String text) const;  // at span(), or "unexpected end of input" wording at eof
    // The same for fixed text: callers on deep recursive paths keep no string
    // temporary in their frames.
    Error error(const char* text) const;

private:
    size_t boundary_pos() const;  // pos() where it steps over group boundaries
    void ignore_none();
    void skip_closes();

    const TokenStream* ts_;
    size_t pos_;
    size_t end_;
    Span end_span_;
};

// One-token look-ahead that gathers what it tried and words the error.
class Lookahead {
public:
    explicit Lookahead(const Cursor& c) : c_(c) {}
    bool peek_literal_str();
    bool peek_keyword(Str word);  // described as `word`
    Error error() const;

private:
    const Cursor& c_;
    Vec<String> expected_;
};

// Whether a literal's text is a string literal (plain or raw, no byte/C prefix).
bool is_str_literal(Str text);

}  // namespace qv
