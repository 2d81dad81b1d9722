#include "quote/quote.hpp"

#include <cstdint>

#include "tt/chars.hpp"
#include "tt/fail.hpp"

namespace qv {

namespace quote_detail {
namespace {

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
    const char* const s = tmpl.data();
    const char* const end = s + tmpl.size();
    const uint8_t* const cls = kCharClasses;
    size_t depth = 0;
    for (const char* p = s; p < end;) {
        char c = *p;
        uint8_t k = cls[static_cast<unsigned char>(c)];
        if (k == kSpaceChar) {
            ++p;
        } else if (k == kIdentStartChar) {
            const char* b = p;
            while (p < end && (cls[static_cast<unsigned char>(*p)] & (kIdentStartChar | kDigitChar))) ++p;
            size_t len = static_cast<size_t>(p - b);
            // `r#x`, `b'x'`, `br"x"` and the like.
            bool prefix = (len == 1 && (b[0] == 'r' || b[0] == 'b' || b[0] == 'c')) ||
                          (len == 2 && (b[0] == 'b' || b[0] == 'c') && b[1] == 'r');
            if (prefix && p < end && (*p == '#' || *p == '"' || *p == '\''))
                bad_template("holds a prefixed token", tmpl);
            out.push_ascii_ident(Str(b, len), span);
        } else if (c == '\'') {
            // A lifetime, not a character literal.
            if (!(p + 1 < end && cls[static_cast<unsigned char>(p[1])] == kIdentStartChar &&
                  (p + 2 >= end || p[2] != '\'')))
                bad_template("holds a character literal", tmpl);
            out.push_punct('\'', true, span);
            ++p;
        } else if (c == '(' || c == '[' || c == '{') {
            out.open(c == '(' ? Delim::Paren : c == '[' ? Delim::Bracket : Delim::Brace, span);
            ++depth;
            ++p;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) bad_template("does not lex: unbalanced delimiters", tmpl);
            out.close();
            --depth;
            ++p;
        } else if (k == kPunctChar && c != '/') {  // templates hold no comments, nor `/`
            ++p;
            const char* h = p;
            while (c == '#' && h < end && cls[static_cast<unsigned char>(*h)] == kSpaceChar) ++h;
            if (c == '#' && h < end && cls[static_cast<unsigned char>(*h)] == kIdentStartChar) {
                const char* b = h;
                while (h < end && (cls[static_cast<unsigned char>(*h)] & (kIdentStartChar | kDigitChar))) ++h;
                interpolate(out, Str(b, static_cast<size_t>(h - b)), args);
                p = h;
                continue;
            }
            out.push_punct(c, p < end && cls[static_cast<unsigned char>(*p)] == kPunctChar, span);
        } else {
            bad_template("holds a literal, a comment or an unknown character", tmpl);
        }
    }
    if (depth != 0) bad_template("does not lex: unbalanced delimiters", tmpl);
}

}  // namespace qv
