#include "quote/quote.hpp"

#include <stdexcept>
#include <string>

#include "tt/lexer.hpp"

namespace qv {

namespace {

const QArg& quote_argument(std::string_view name, std::initializer_list<QArg> args) {
    const QArg* found = nullptr;
    for (const QArg& a : args)
        if (a.name() == name) found = &a;
    if (!found) throw std::logic_error("quote: no argument for #" + std::string(name));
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
            case Kind::Open:
                out.open(tok.delim(), span);
                break;
            case Kind::Close:
                out.close();
                break;
            case Kind::Ident:
                out.push_ident(t.text(i), span, tok.raw());
                break;
            case Kind::Literal:
                out.push_literal(t.text(i), span);
                break;
            case Kind::Punct:
                out.push_punct(tok.ch, tok.joint(), span);
                break;
        }
    }
}

bool tmpl_punct(char c) {
    switch (c) {
        case '=': case '<': case '>': case '!': case '~': case '+': case '-':
        case '*': case '%': case '^': case '&': case '|': case '@':
        case '.': case ',': case ';': case ':': case '#': case '$': case '?':
            return true;
        default:
            return false;
    }
}

bool tmpl_ident_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool tmpl_ident_continue(char c) { return tmpl_ident_start(c) || (c >= '0' && c <= '9'); }
bool tmpl_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
        if (tmpl_ident_start(c)) {
            size_t b = i;
            while (i < n && tmpl_ident_continue(s[i])) ++i;
            std::string_view word = tmpl.substr(b, i - b);
            bool prefix = word == "r" || word == "b" || word == "c" || word == "br" || word == "cr";
            if (prefix && i < n && (s[i] == '#' || s[i] == '"' || s[i] == '\'')) return false;
        } else if (c == '\'') {
            // A lifetime, not a character literal.
            if (!(i + 1 < n && tmpl_ident_start(s[i + 1]) && (i + 2 >= n || s[i + 2] != '\''))) return false;
            ++i;
        } else if (tmpl_space(c) || tmpl_punct(c) || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' ||
                   c == '}') {
            ++i;
        } else {
            return false;
        }
    }
    size_t depth = 0;
    size_t i = 0;
    while (i < n) {
        char c = s[i];
        if (tmpl_space(c)) {
            ++i;
        } else if (tmpl_ident_start(c)) {
            size_t b = i;
            while (i < n && tmpl_ident_continue(s[i])) ++i;
            out.push_ident(tmpl.substr(b, i - b), span);
        } else if (c == '(' || c == '[' || c == '{') {
            out.open(c == '(' ? Delim::Paren : c == '[' ? Delim::Bracket : Delim::Brace, span);
            ++depth;
            ++i;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) throw std::logic_error("template does not lex: unbalanced `" + std::string(tmpl) + "`");
            out.close();
            --depth;
            ++i;
        } else if (c == '\'') {
            out.push_punct('\'', true, span);
            ++i;
        } else {
            ++i;
            size_t h = i;
            while (c == '#' && h < n && tmpl_space(s[h])) ++h;
            if (c == '#' && h < n && tmpl_ident_start(s[h])) {
                size_t b = h;
                while (h < n && tmpl_ident_continue(s[h])) ++h;
                out.append(quote_argument(tmpl.substr(b, h - b), args).tokens());
                i = h;
                continue;
            }
            out.push_punct(c, i < n && tmpl_punct(s[i]), span);
        }
    }
    if (depth != 0) throw std::logic_error("template does not lex: unclosed delimiter in `" + std::string(tmpl) + "`");
    return true;
}

}  // namespace

void quote_into(TokenStream& out, Span span, std::string_view tmpl, std::initializer_list<QArg> args) {
    if (!quote_simple(out, span, tmpl, args)) quote_lexed(out, span, tmpl, args);
}

}  // namespace qv
