/*
 * Turns Rust source text into a TokenStream in one forward pass. The loop in run skips whitespace
 * and comments, then hands the cursor to a reader picked by the next characters, which consumes
 * one token or delimiter and pushes it to out_. The byte offset i_ and the line and column in pos_
 * move together, and a stack of open groups pairs the delimiters. Spans are either indices into
 * the caller's position list or one fixed span. The first failure is recorded and passed up as
 * false, which ends the pass; lex_fixed turns it into an exception.
 */
#include "tt/lexer.hpp"

#include <cctype>

#include "tt/chars.hpp"
#include "tt/lit.hpp"

namespace qv {

namespace lexer_detail {
namespace {

bool is_punct_char(char c) { return char_class(c) == kPunctChar; }
// Each byte of a multi-byte UTF-8 character is 0x80 or more and counts as a name character, so a
// name is scanned byte by byte without cutting a character in two.
bool is_ident_start(unsigned char c) { return c >= 0x80 || char_class(static_cast<char>(c)) == kIdentStartChar; }
bool is_ident_continue(unsigned char c) { return c >= 0x80 || is_ident_char(static_cast<char>(c)); }

class Lexer {
public:
    Lexer(Str src, Vec<SourceRange>* positions, Span fixed) : src_(src), positions_(positions), fixed_(fixed) {}

    // The end of the text is tested after the trivia, so trailing blanks or comments are not taken
    // for a token. pos_ is passed by value, which keeps the start of the token while the readers
    // move the cursor.
    LexResult run() {
        LexResult r;
        while (true) {
            if (!skip_trivia()) return fail(r);
            if (i_ >= src_.size()) break;
            if (!token_tree_part(pos_)) return fail(r);
        }
        if (!groups_.empty()) {
            fail_at(groups_.back().start, "unclosed delimiter");
            return fail(r);
        }
        r.tokens = std::move(out_);
        return r;
    }

private:
    struct OpenGroup {
        Delim delim;
        SourcePos start;
        size_t whole_index;  // position slot reserved for the whole span
    };

    LexResult& fail(LexResult& r) {
        r.ok = false;
        r.error = error_;
        r.error_pos = error_pos_;
        return r;
    }

    void skip_ident_continue() {
        while (i_ < src_.size() && is_ident_continue(static_cast<unsigned char>(peek()))) advance(1);
    }

    // Past the end this gives '\0', so lookahead needs no bounds check. A NUL in the text looks
    // the same, which is why loops that must find a terminator compare i_ with the size instead.
    char peek(size_t k = 0) const { return i_ + k < src_.size() ? src_[i_ + k] : '\0'; }

    // The one place where i_ moves, so that pos_ stays in step with it. It stops at the end of the
    // text, so callers may ask for more than is left.
    void advance(size_t n) {
        for (size_t k = 0; k < n && i_ < src_.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(src_[i_++]);
            if (c == '\n') {
                pos_.line++;
                pos_.column = 1;
            } else if ((c & 0xC0) != 0x80) {
                // UTF-8 continuation bytes (10xxxxxx) add no column: `é` is 0xC3 0xA9 and moves
                // the column by one.
                pos_.column++;
            }
        }
    }

    // Keeps a place for a span whose end is not known yet. The 0 given without positions is never
    // used as an index, since handle and close_group test positions_ too.
    size_t reserve() {
        if (!positions_) return 0;
        positions_->push_back({});
        return positions_->size() - 1;
    }

    Span handle(size_t index) const {
        if (!positions_) return fixed_;
        return Span::input(static_cast<uint32_t>(index));
    }

    Span span_for(SourcePos a, SourcePos b) {
        if (!positions_) return fixed_;
        positions_->push_back({a, b});
        return Span::input(static_cast<uint32_t>(positions_->size() - 1));
    }

    bool fail_at(SourcePos at, String text) {
        error_ = std::move(text);
        error_pos_ = at;
        return false;
    }

    // Whitespace and comments; doc comments become attributes.
    bool skip_trivia() {
        while (i_ < src_.size()) {
            char c = src_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                advance(1);
            } else if (c == '/' && peek(1) == '/') {
                line_comment();
            } else if (c == '/' && peek(1) == '*') {
                if (!block_comment()) return false;
            } else {
                break;
            }
        }
        return true;
    }

    // `// ...`, `/// outer doc`, `//! inner doc`, up to the end of the line.
    void line_comment() {
        // Exactly three slashes make an outer doc comment; `////` is a plain one.
        bool outer_doc = peek(2) == '/' && peek(3) != '/';
        bool inner_doc = peek(2) == '!';
        SourcePos start = pos_;
        size_t b = i_ + 3;
        while (i_ < src_.size() && src_[i_] != '\n') advance(1);
        if (outer_doc || inner_doc) {
            Str body = src_.substr(b, i_ - b);
            if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
            doc_attr(start, body, inner_doc);
        }
    }

    // `/* ... */`, nested; `/** outer doc */`, `/*! inner doc */`.
    bool block_comment() {
        bool outer_doc = peek(2) == '*' && peek(3) != '*' && peek(3) != '/';
        bool inner_doc = peek(2) == '!';
        SourcePos start = pos_;
        size_t b = i_ + 3;
        advance(2);
        int depth = 1;
        while (depth > 0) {
            if (i_ >= src_.size()) return fail_at(start, "unterminated block comment");
            if (peek() == '/' && peek(1) == '*') {
                depth++;
                advance(2);
            } else if (peek() == '*' && peek(1) == '/') {
                depth--;
                advance(2);
            } else {
                advance(1);
            }
        }
        if (outer_doc || inner_doc) doc_attr(start, src_.substr(b, i_ - 2 - b), inner_doc);
        return true;
    }

    // All the tokens share one span covering the whole comment, and the text is escaped by
    // string_literal because a literal token holds source text, not a value.
    void doc_attr(SourcePos start, Str body, bool inner) {
        Span s = span_for(start, pos_);
        out_.push_punct('#', false, s);
        if (inner) out_.push_punct('!', false, s);
        out_.open(Delim::Bracket, s);
        out_.push_ident("doc", s);
        out_.push_punct('=', false, s);
        out_.push_literal(string_literal(body), s);
        out_.close();
    }

    // An opening or closing delimiter, or a token.
    bool token_tree_part(SourcePos start) {
        char c = peek();
        if (c == '(' || c == '[' || c == '{') {
            open_group(c == '(' ? Delim::Paren : c == '[' ? Delim::Bracket : Delim::Brace, start);
            return true;
        }
        if (c == ')' || c == ']' || c == '}')
            return close_group(c == ')' ? Delim::Paren : c == ']' ? Delim::Bracket : Delim::Brace, start);
        return token(start);
    }

    void open_group(Delim d, SourcePos start) {
        advance(1);
        // The slot is taken before the delimiter's own span, so the whole group's index comes
        // before those of its contents.
        size_t whole = reserve();
        Span open = span_for(start, pos_);
        groups_.push_back({d, start, whole});
        // The whole span is filled in at the close; use its handle now.
        out_.open(d, handle(whole), open, open);
    }

    bool close_group(Delim d, SourcePos start) {
        // Only the innermost open group may be closed, so `(]` fails here, as does a closer with
        // nothing open.
        if (groups_.empty() || groups_.back().delim != d)
            return fail_at(pos_, String("unexpected closing delimiter `") + peek() + "`");
        advance(1);
        Span close = span_for(start, pos_);
        OpenGroup g = groups_.back();
        groups_.pop_back();
        // The list has grown since the group was opened, so the slot is found again by index; the
        // handle given out at the open now refers to the full range.
        if (positions_) (*positions_)[g.whole_index] = SourceRange{g.start, pos_};
        out_.close(close);
        return true;
    }

    // One token, told apart by its first characters.
    bool token(SourcePos start) {
        // The order matters: `r`, `b` and `c` are also identifier starts, so raw names and
        // prefixed literals must be tried before ident. `r#"` is not a raw name, since its third
        // character is a quote.
        char c = peek();
        if (c == 'r' && peek(1) == '#' && is_ident_start(static_cast<unsigned char>(peek(2)))) return raw_ident(start);
        if ((c == 'r' && (peek(1) == '"' || (peek(1) == '#' && (peek(2) == '"' || peek(2) == '#')))) ||
            ((c == 'b' || c == 'c') && peek(1) == 'r' && (peek(2) == '"' || peek(2) == '#')))
            return raw_string_literal(c == 'r' ? 1 : 2, start);
        if ((c == 'b' || c == 'c') && peek(1) == '"') return quoted_literal(1, '"', start);
        if (c == 'b' && peek(1) == '\'') return quoted_literal(1, '\'', start);
        if (is_ident_start(static_cast<unsigned char>(c))) return ident(start);
        if (is_digit_char(c)) return number(start);
        if (c == '"') return quoted_literal(0, '"', start);
        if (c == '\'') return at_char_literal() ? quoted_literal(0, '\'', start) : lifetime(start);
        if (is_punct_char(c)) return punct(start);
        return fail_at(start, String("unexpected character `") + c + "`");
    }

    // `r#name`
    bool raw_ident(SourcePos start) {
        // The name goes without `r#`, which the raw flag records, while the span still covers it.
        advance(2);
        size_t b = i_;
        skip_ident_continue();
        out_.push_ident(src_.substr(b, i_ - b), span_for(start, pos_), true);
        return true;
    }

    bool ident(SourcePos start) {
        size_t b = i_;
        skip_ident_continue();
        out_.push_ident(src_.substr(b, i_ - b), span_for(start, pos_), false);
        return true;
    }

    // `r"..."`, `r#"..."#`, `br"..."`, `cr"..."` with an optional suffix;
    // `prefix` is the length of the letters before the hashes.
    bool raw_string_literal(size_t prefix, SourcePos start) {
        size_t b = i_;
        advance(prefix);
        if (!raw_string(start)) return false;
        return literal_suffix(b, start);
    }

    // A string, char, byte string, byte or C string literal: `prefix`
    // letters, the quoted body, an optional suffix.
    bool quoted_literal(size_t prefix, char q, SourcePos start) {
        size_t b = i_;
        advance(prefix);
        if (!quoted(q, start)) return false;
        return literal_suffix(b, start);
    }

    // Whether the `'` at the cursor begins a char literal rather than a
    // lifetime or label: an escape, or one character followed by a quote.
    bool at_char_literal() const {
        if (peek(1) == '\\') return true;
        if (peek(1) == '\0') return false;
        // The step over one whole code point makes `'é'` a char, with the quote at offset 3, while
        // `'ab` is a lifetime.
        return peek(1 + first_code_point(src_.substr(i_ + 1)).length) == '\'';
    }

    // `'a` or `'r#a`: a joint `'` and the name.
    bool lifetime(SourcePos start) {
        advance(1);
        out_.push_punct('\'', true, span_for(start, pos_));
        SourcePos name_start = pos_;
        bool raw = peek() == 'r' && peek(1) == '#';
        if (raw) advance(2);
        size_t b = i_;
        if (!is_ident_start(static_cast<unsigned char>(peek())))
            return fail_at(start, "expected lifetime name after `'`");
        skip_ident_continue();
        out_.push_ident(src_.substr(b, i_ - b), span_for(name_start, pos_), raw);
        return true;
    }

    // One punctuation character, joint when another follows it directly.
    bool punct(SourcePos start) {
        char c = peek();
        advance(1);
        // Tested after the advance, so peek sees the following character: in `+=` the `+` is
        // joint, in `+ =` it is not.
        bool joint = is_punct_char(peek());
        out_.push_punct(c, joint, span_for(start, pos_));
        return true;
    }

    bool quoted(char q, SourcePos start) {
        advance(1);
        while (true) {
            if (i_ >= src_.size())
                return fail_at(start, q == '"' ? "unterminated string literal" : "unterminated character literal");
            char c = peek();
            if (c == '\\') {
                // The character after a backslash is skipped unread, so `\"` does not end the
                // literal. Escapes are not checked here; str_value does that when a string's value
                // is read.
                advance(2);
            } else if (c == q) {
                advance(1);
                return true;
            } else {
                advance(1);
            }
        }
    }

    bool raw_string(SourcePos start) {
        size_t hashes = 0;
        while (peek() == '#') {
            hashes++;
            advance(1);
        }
        if (peek() != '"') return fail_at(start, "expected `\"` in raw string literal");
        advance(1);
        while (true) {
            if (i_ >= src_.size()) return fail_at(start, "unterminated raw string");
            if (peek() == '"') {
                size_t k = 1;
                while (k <= hashes && peek(k) == '#') k++;
                // A quote with too few hashes is body text: in `r##"a"#b"##` the first inner quote
                // stops at k = 2, not 3, and the scan goes on one character further.
                if (k == hashes + 1) {
                    advance(hashes + 1);
                    return true;
                }
            }
            advance(1);
        }
    }

    bool literal_suffix(size_t b, SourcePos start) {
        if (is_ident_start(static_cast<unsigned char>(peek()))) {
            skip_ident_continue();
        }
        out_.push_literal(src_.substr(b, i_ - b), span_for(start, pos_));
        return true;
    }

    bool number(SourcePos start) {
        size_t b = i_;
        bool radix = peek() == '0' && (peek(1) == 'x' || peek(1) == 'o' || peek(1) == 'b');
        if (radix) {
            // Hex digits are taken for all three radices; a digit too large for the radix is not
            // refused here.
            advance(2);
            while (std::isxdigit(static_cast<unsigned char>(peek())) || peek() == '_') advance(1);
            return literal_suffix(b, start);
        }
        auto digits = [&] {
            while (is_digit_char(peek()) || peek() == '_') advance(1);
        };
        digits();
        // A fraction: `1.5`, or `1.` when not followed by `.`, an identifier or a digit-less field.
        if (peek() == '.' && peek(1) != '.' && !is_ident_start(static_cast<unsigned char>(peek(1)))) {
            advance(1);
            if (is_digit_char(peek())) digits();
        }
        // An exponent needs a digit, perhaps after a sign; otherwise the `e` is left for
        // literal_suffix. The 2 covers `e` and the sign or first digit, so `1e+5` leaves `5` to
        // digits.
        if ((peek() == 'e' || peek() == 'E') &&
            (is_digit_char(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit_char(peek(2))))) {
            advance(2);
            digits();
        }
        return literal_suffix(b, start);
    }

    Str src_;
    Vec<SourceRange>* positions_;
    Vec<OpenGroup> groups_;
    Span fixed_;
    size_t i_ = 0;
    SourcePos pos_;
    TokenStream out_;
    String error_;
    SourcePos error_pos_;
};

}  // namespace
}  // namespace lexer_detail

LexResult lex(Str src, Vec<SourceRange>* positions, Span fixed) {
    using namespace lexer_detail;
    Lexer l(src, positions, fixed);
    return l.run();
}

String position_text(const Vec<SourceRange>& positions, uint32_t handle) {
    if (handle == Span::call_site().loc) return "call";
    if (handle == Span::mixed_site().loc) return "mixed";
    if (!Span::is_input(handle) || Span::input_index(handle) >= positions.size()) return "?";
    const SourceRange& r = positions[Span::input_index(handle)];
    return decimal(r.start.line) + ":" + decimal(r.start.column);
}

TokenStream lex_fixed(Str src, Span span) {
    LexResult r = lex(src, nullptr, span);
    // Fail copies these parts into its own buffer, so the message outlives r; a long template is
    // cut short.
    if (!r.ok) throw Fail("template does not lex: ", r.error, " in `", src);
    return std::move(r.tokens);
}

}  // namespace qv
