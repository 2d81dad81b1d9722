#include "quote/quote.hpp"

#include <cstdint>

#include "tt/fail.hpp"
#include "tt/inline.hpp"

namespace qv {

namespace quote_detail {
namespace {

// Character classes of template text, as constant data: the engine is built
// without optimization, where a table beats a call per character.
enum : uint8_t { kOther = 0, kSpace = 1, kIdentStart = 2, kDigit = 4, kPunct = 8 };

constexpr struct CharClasses {
    uint8_t of[256] = {};
    constexpr CharClasses() {
        for (char c : Str(" \t\n\r")) of[static_cast<unsigned char>(c)] = kSpace;
        for (int c = 'a'; c <= 'z'; ++c) of[c] = kIdentStart;
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = kIdentStart;
        of[static_cast<unsigned char>('_')] = kIdentStart;
        for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
        // The lexer's punctuation, `/` excepted: templates hold no comments.
        for (char c : Str("=<>!~+-*%^&|@.,;:#$?")) of[static_cast<unsigned char>(c)] = kPunct;
    }
} kChars;

QV_INLINE uint8_t char_class(char c) { return kChars.of[static_cast<unsigned char>(c)]; }

[[noreturn]] void bad_template(Str why, Str tmpl) { throw Fail("quote template ", why, ": ", tmpl); }

void interpolate(TokenStream& out, Str name, std::initializer_list<QArg> args) {
    const QArg* found = nullptr;
    for (const QArg& a : args)
        if (a.name() == name) found = &a;
    if (!found) throw Fail("quote: no argument for #", name);
    found->emit(out);
}

}  // namespace
}  // namespace quote_detail

// One pass, as the lexer would read the template: identifiers, lifetimes,
// punctuation with its spacing, delimiters and `#name` holes (the `#` may be
// spaced from the name).
void quote_into(TokenStream& out, Span span, Str tmpl, std::initializer_list<QArg> args) {
    using namespace quote_detail;
    const char* s = tmpl.data();
    size_t n = tmpl.size();
    size_t depth = 0;
    for (size_t i = 0; i < n;) {
        char c = s[i];
        uint8_t k = char_class(c);
        if (k == kSpace) {
            ++i;
        } else if (k == kIdentStart) {
            size_t b = i;
            while (i < n && (char_class(s[i]) & (kIdentStart | kDigit))) ++i;
            size_t len = i - b;
            // `r#x`, `b'x'`, `br"x"` and the like.
            bool prefix = (len == 1 && (s[b] == 'r' || s[b] == 'b' || s[b] == 'c')) ||
                          (len == 2 && (s[b] == 'b' || s[b] == 'c') && s[b + 1] == 'r');
            if (prefix && i < n && (s[i] == '#' || s[i] == '"' || s[i] == '\''))
                bad_template("holds a prefixed token", tmpl);
            out.push_plain_ident(Str(s + b, len), span);
        } else if (c == '\'') {
            // A lifetime, not a character literal.
            if (!(i + 1 < n && char_class(s[i + 1]) == kIdentStart && (i + 2 >= n || s[i + 2] != '\'')))
                bad_template("holds a character literal", tmpl);
            out.push_punct('\'', true, span);
            ++i;
        } else if (c == '(' || c == '[' || c == '{') {
            out.open(c == '(' ? Delim::Paren : c == '[' ? Delim::Bracket : Delim::Brace, span);
            ++depth;
            ++i;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) bad_template("does not lex: unbalanced delimiters", tmpl);
            out.close();
            --depth;
            ++i;
        } else if (k == kPunct) {
            ++i;
            size_t h = i;
            while (c == '#' && h < n && char_class(s[h]) == kSpace) ++h;
            if (c == '#' && h < n && char_class(s[h]) == kIdentStart) {
                size_t b = h;
                while (h < n && (char_class(s[h]) & (kIdentStart | kDigit))) ++h;
                interpolate(out, Str(s + b, h - b), args);
                i = h;
                continue;
            }
            out.push_punct(c, i < n && char_class(s[i]) == kPunct, span);
        } else {
            bad_template("holds a literal, a comment or an unknown character", tmpl);
        }
    }
    if (depth != 0) bad_template("does not lex: unbalanced delimiters", tmpl);
}

}  // namespace qv
