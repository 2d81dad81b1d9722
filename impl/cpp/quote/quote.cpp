#include "quote/quote.hpp"

#include "tt/fail.hpp"
#include "tt/lexer.hpp"

namespace qv {

namespace quote_detail {
namespace {

const QArg& quote_argument(std::string_view name, std::initializer_list<QArg> args) {
    const QArg* found = nullptr;
    for (const QArg& a : args)
        if (a.name() == name) found = &a;
    if (!found) throw Fail("quote: no argument for #", name);
    return *found;
}

// The general form: the template lexed as Rust source, then interpolated.
void quote_lexed(TokenStream& out, Span span, std::string_view tmpl, std::initializer_list<QArg> args) {
    TokenStream t = lex_fixed(tmpl, span);
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& tok = t[i];
        if (tok.is_punct('#') && i + 1 < t.size() && t[i + 1].kind == Kind::Ident) {
            out.append(quote_argument(t.text(i + 1), args).tokens());
            ++i;
            continue;
        }
        switch (tok.kind) {
            case Kind::Open: out.open(tok.delim(), span); break;
            case Kind::Close: out.close(); break;
            case Kind::Ident: out.push_ident(t.text(i), span, tok.raw()); break;
            case Kind::Literal: out.push_literal(t.text(i), span); break;
            case Kind::Punct: out.push_punct(tok.ch, tok.joint(), span); break;
        }
    }
}

// Character classes of template text, as constant data: the engine is built
// without optimization, where a table beats a call per character.
enum : uint8_t { kOtherChar = 0, kSpaceChar = 1, kIdentChar = 2, kDigitChar = 4, kPunctChar = 8, kDelimChar = 16 };

constexpr struct CharClasses {
    uint8_t of[256] = {};
    constexpr CharClasses() {
        for (char c : std::string_view(" \t\n\r")) of[static_cast<unsigned char>(c)] = kSpaceChar;
        for (int c = 'a'; c <= 'z'; ++c) of[c] = kIdentChar;
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = kIdentChar;
        of[static_cast<unsigned char>('_')] = kIdentChar;
        for (int c = '0'; c <= '9'; ++c) of[c] = kDigitChar;
        // The lexer's punctuation, `/` excepted: templates hold no comments.
        for (char c : std::string_view("=<>!~+-*%^&|@.,;:#$?")) of[static_cast<unsigned char>(c)] = kPunctChar;
        for (char c : std::string_view("()[]{}")) of[static_cast<unsigned char>(c)] = kDelimChar;
    }
} kClasses;

inline uint8_t char_class(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }

// Templates are ASCII identifiers, lifetimes, punctuation, delimiters and
// holes. This reads those straight into `out`, as the lexer would produce
// them; it returns false, having written nothing, for a template with
// anything else (literals, comments, raw or prefixed tokens), which then
// takes the general form.
bool quote_simple(TokenStream& out, Span span, std::string_view tmpl, std::initializer_list<QArg> args) {
    const char* s = tmpl.data();
    size_t n = tmpl.size();
    for (size_t i = 0; i < n;) {
        char c = s[i];
        if ((char_class(c) & kIdentChar)) {
            size_t b = i;
            while (i < n && (char_class(s[i]) & (kIdentChar | kDigitChar))) ++i;
            // `r#x`, `b'x'`, `br"x"` and the like.
            bool prefix = (i - b == 1 && (s[b] == 'r' || s[b] == 'b' || s[b] == 'c')) ||
                          (i - b == 2 && (s[b] == 'b' || s[b] == 'c') && s[b + 1] == 'r');
            if (prefix && i < n && (s[i] == '#' || s[i] == '"' || s[i] == '\'')) return false;
        } else if (c == '\'') {
            // A lifetime, not a character literal.
            if (!(i + 1 < n && (char_class(s[i + 1]) & kIdentChar) && (i + 2 >= n || s[i + 2] != '\''))) return false;
            ++i;
        } else if (char_class(c) & (kSpaceChar | kPunctChar | kDelimChar)) {
            ++i;
        } else {
            return false;
        }
    }
    size_t depth = 0;
    size_t i = 0;
    while (i < n) {
        char c = s[i];
        if (char_class(c) == kSpaceChar) {
            ++i;
        } else if (char_class(c) & kIdentChar) {
            size_t b = i;
            while (i < n && (char_class(s[i]) & (kIdentChar | kDigitChar))) ++i;
            out.push_ident(tmpl.substr(b, i - b), span);
        } else if (c == '(' || c == '[' || c == '{') {
            out.open(c == '(' ? Delim::Paren : c == '[' ? Delim::Bracket : Delim::Brace, span);
            ++depth;
            ++i;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) throw Fail("template does not lex: unbalanced `", tmpl, "`");
            out.close();
            --depth;
            ++i;
        } else if (c == '\'') {
            out.push_punct('\'', true, span);
            ++i;
        } else {
            ++i;
            size_t h = i;
            while (c == '#' && h < n && char_class(s[h]) == kSpaceChar) ++h;
            if (c == '#' && h < n && (char_class(s[h]) & kIdentChar)) {
                size_t b = h;
                while (h < n && (char_class(s[h]) & (kIdentChar | kDigitChar))) ++h;
                out.append(quote_argument(tmpl.substr(b, h - b), args).tokens());
                i = h;
                continue;
            }
            out.push_punct(c, i < n && char_class(s[i]) == kPunctChar, span);
        }
    }
    if (depth != 0) throw Fail("template does not lex: unclosed delimiter in `", tmpl, "`");
    return true;
}

}  // namespace
}  // namespace quote_detail

void quote_into(TokenStream& out, Span span, std::string_view tmpl, std::initializer_list<QArg> args) {
    using namespace quote_detail;
    if (!quote_simple(out, span, tmpl, args)) quote_lexed(out, span, tmpl, args);
}

}  // namespace qv
