#include "tt/lexer.hpp"

#include <cctype>
#include <stdexcept>

namespace qv {

namespace {

bool is_punct_char(char c) {
    switch (c) {
        case '=': case '<': case '>': case '!': case '~': case '+': case '-':
        case '*': case '/': case '%': case '^': case '&': case '|': case '@':
        case '.': case ',': case ';': case ':': case '#': case '$': case '?':
            return true;
        default:
            return false;
    }
}

bool is_ident_start(unsigned char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool is_ident_continue(unsigned char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
    Lexer(std::string_view src, Vec<SourceRange>* positions, Span fixed)
        : src_(src), positions_(positions), fixed_(fixed) {}

    LexResult run() {
        LexResult r;
        struct OpenGroup {
            Delim delim;
            SourcePos start;
            size_t whole_index;  // position slot reserved for the whole span
            Span open_span;
        };
        Vec<OpenGroup> stack;
        while (true) {
            if (!skip_trivia(r)) return fail(r);
            if (i_ >= src_.size()) break;
            SourcePos start = pos_;
            char c = src_[i_];
            if (c == '(' || c == '[' || c == '{') {
                advance(1);
                Delim d = c == '(' ? Delim::Paren : c == '[' ? Delim::Bracket : Delim::Brace;
                size_t whole = reserve();
                Span open = span_for(start, pos_);
                stack.push_back({d, start, whole, open});
                // The whole span is filled in at the close; use its handle now.
                out_.open(d, handle(whole), open, open);
                continue;
            }
            if (c == ')' || c == ']' || c == '}') {
                Delim d = c == ')' ? Delim::Paren : c == ']' ? Delim::Bracket : Delim::Brace;
                if (stack.empty() || stack.back().delim != d) {
                    error_ = std::string("unexpected closing delimiter `") + c + "`";
                    error_pos_ = pos_;
                    return fail(r);
                }
                advance(1);
                Span close = span_for(start, pos_);
                OpenGroup g = stack.back();
                stack.pop_back();
                if (positions_) (*positions_)[g.whole_index] = SourceRange{g.start, pos_};
                out_.close(close);
                continue;
            }
            if (!token(r, start)) return fail(r);
        }
        if (!stack.empty()) {
            error_ = "unclosed delimiter";
            error_pos_ = stack.back().start;
            return fail(r);
        }
        r.tokens = std::move(out_);
        return r;
    }

private:
    LexResult& fail(LexResult& r) {
        r.ok = false;
        r.error = error_;
        r.error_pos = error_pos_;
        return r;
    }

    void skip_ident_continue() {
        while (i_ < src_.size() && is_ident_continue(static_cast<unsigned char>(peek()))) advance(1);
    }

    char peek(size_t k = 0) const { return i_ + k < src_.size() ? src_[i_ + k] : '\0'; }

    void advance(size_t n) {
        for (size_t k = 0; k < n && i_ < src_.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(src_[i_++]);
            if (c == '\n') {
                pos_.line++;
                pos_.column = 1;
            } else if ((c & 0xC0) != 0x80) {
                pos_.column++;
            }
        }
    }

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

    bool skip_trivia(LexResult&) {
        while (i_ < src_.size()) {
            char c = src_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                advance(1);
            } else if (c == '/' && peek(1) == '/') {
                bool outer_doc = peek(2) == '/' && peek(3) != '/';
                bool inner_doc = peek(2) == '!';
                SourcePos start = pos_;
                size_t b = i_ + 3;
                while (i_ < src_.size() && src_[i_] != '\n') advance(1);
                if (outer_doc || inner_doc) {
                    std::string_view body = src_.substr(b, i_ - b);
                    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
                    doc_attr(start, body, inner_doc);
                }
            } else if (c == '/' && peek(1) == '*') {
                bool outer_doc = peek(2) == '*' && peek(3) != '*' && peek(3) != '/';
                bool inner_doc = peek(2) == '!';
                SourcePos start = pos_;
                size_t b = i_ + 3;
                advance(2);
                int depth = 1;
                while (depth > 0) {
                    if (i_ >= src_.size()) {
                        error_ = "unterminated block comment";
                        error_pos_ = start;
                        return false;
                    }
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
            } else {
                break;
            }
        }
        return true;
    }

    void doc_attr(SourcePos start, std::string_view body, bool inner) {
        Span s = span_for(start, pos_);
        out_.push_punct('#', false, s);
        if (inner) out_.push_punct('!', false, s);
        out_.open(Delim::Bracket, s);
        out_.push_ident("doc", s);
        out_.push_punct('=', false, s);
        out_.push_literal(string_literal(body), s);
        out_.close();
    }

    bool token(LexResult&, SourcePos start) {
        char c = peek();
        size_t b = i_;
        // Raw identifiers and prefixed literals.
        if (c == 'r' && peek(1) == '#' && is_ident_start(static_cast<unsigned char>(peek(2)))) {
            advance(2);
            size_t tb = i_;
            skip_ident_continue();
            out_.push_ident(src_.substr(tb, i_ - tb), span_for(start, pos_), true);
            return true;
        }
        if ((c == 'r' && (peek(1) == '"' || (peek(1) == '#' && (peek(2) == '"' || peek(2) == '#')))) ||
            ((c == 'b' || c == 'c') && peek(1) == 'r' && (peek(2) == '"' || peek(2) == '#'))) {
            advance(c == 'r' ? 1 : 2);
            if (!raw_string(start)) return false;
            return literal_suffix(b, start);
        }
        if ((c == 'b' || c == 'c') && peek(1) == '"') {
            advance(1);
            if (!quoted('"', start)) return false;
            return literal_suffix(b, start);
        }
        if (c == 'b' && peek(1) == '\'') {
            advance(1);
            if (!quoted('\'', start)) return false;
            return literal_suffix(b, start);
        }
        if (is_ident_start(static_cast<unsigned char>(c))) {
            skip_ident_continue();
            out_.push_ident(src_.substr(b, i_ - b), span_for(start, pos_), false);
            return true;
        }
        if (is_digit(c)) return number(start);
        if (c == '"') {
            if (!quoted('"', start)) return false;
            return literal_suffix(b, start);
        }
        if (c == '\'') {
            // A char literal, or a lifetime / label.
            bool is_char = false;
            if (peek(1) == '\\') is_char = true;
            else if (peek(1) != '\0') {
                // 'x' : the character (possibly multi-byte) is followed by a quote.
                size_t k = 1;
                unsigned char first = static_cast<unsigned char>(peek(1));
                size_t n = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
                k += n;
                is_char = peek(k) == '\'';
            }
            if (is_char) {
                if (!quoted('\'', start)) return false;
                return literal_suffix(b, start);
            }
            advance(1);
            Span s = span_for(start, pos_);
            out_.push_punct('\'', true, s);
            SourcePos is = pos_;
            if (peek() == 'r' && peek(1) == '#') advance(2);
            size_t tb = i_;
            if (!is_ident_start(static_cast<unsigned char>(peek()))) {
                error_ = "expected lifetime name after `'`";
                error_pos_ = start;
                return false;
            }
            skip_ident_continue();
            out_.push_ident(src_.substr(tb, i_ - tb), span_for(is, pos_), src_.substr(b + 1, 2) == "r#");
            return true;
        }
        if (is_punct_char(c)) {
            advance(1);
            bool joint = is_punct_char(peek());
            out_.push_punct(c, joint, span_for(start, pos_));
            return true;
        }
        error_ = std::string("unexpected character `") + c + "`";
        error_pos_ = start;
        return false;
    }

    bool quoted(char q, SourcePos start) {
        advance(1);
        while (true) {
            if (i_ >= src_.size()) {
                error_ = q == '"' ? "unterminated string literal" : "unterminated character literal";
                error_pos_ = start;
                return false;
            }
            char c = peek();
            if (c == '\\') {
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
        if (peek() != '"') {
            error_ = "expected `\"` in raw string literal";
            error_pos_ = start;
            return false;
        }
        advance(1);
        while (true) {
            if (i_ >= src_.size()) {
                error_ = "unterminated raw string";
                error_pos_ = start;
                return false;
            }
            if (peek() == '"') {
                size_t k = 1;
                while (k <= hashes && peek(k) == '#') k++;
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
            advance(2);
            while (std::isxdigit(static_cast<unsigned char>(peek())) || peek() == '_') advance(1);
            return literal_suffix(b, start);
        }
        auto digits = [&] {
            while (is_digit(peek()) || peek() == '_') advance(1);
        };
        digits();
        // A fraction: `1.5`, or `1.` when not followed by `.`, an identifier or a digit-less field.
        if (peek() == '.' && peek(1) != '.' && !is_ident_start(static_cast<unsigned char>(peek(1)))) {
            advance(1);
            if (is_digit(peek())) digits();
        }
        if ((peek() == 'e' || peek() == 'E') &&
            (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))))) {
            advance(2);
            digits();
        }
        return literal_suffix(b, start);
    }

    std::string_view src_;
    Vec<SourceRange>* positions_;
    Span fixed_;
    size_t i_ = 0;
    SourcePos pos_;
    TokenStream out_;
    std::string error_;
    SourcePos error_pos_;
};

}  // namespace

LexResult lex(std::string_view src, Vec<SourceRange>* positions, Span fixed) {
    Lexer l(src, positions, fixed);
    return l.run();
}

std::string position_text(const Vec<SourceRange>& positions, uint32_t handle) {
    if (handle == Span::call_site().loc) return "call";
    if (handle == Span::mixed_site().loc) return "mixed";
    if (!Span::is_input(handle) || Span::input_index(handle) >= positions.size()) return "?";
    const SourceRange& r = positions[Span::input_index(handle)];
    return std::to_string(r.start.line) + ":" + std::to_string(r.start.column);
}

TokenStream lex_fixed(std::string_view src, Span span) {
    LexResult r = lex(src, nullptr, span);
    if (!r.ok) throw std::logic_error("template does not lex: " + r.error + " in `" + std::string(src) + "`");
    return std::move(r.tokens);
}

}  // namespace qv
