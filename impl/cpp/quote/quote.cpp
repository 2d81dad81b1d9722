#include "quote/quote.hpp"

#include <stdexcept>
#include <string>

#include "tt/lexer.hpp"

namespace qv {

void quote_into(TokenStream& out, Span span, std::string_view tmpl, std::initializer_list<QArg> args) {
    TokenStream t = lex_fixed(tmpl, span);
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& tok = t[i];
        if (tok.is_punct('#') && i + 1 < t.size() && t[i + 1].kind == Kind::Ident) {
            std::string_view name = t.text(i + 1);
            const QArg* found = nullptr;
            for (const QArg& a : args)
                if (a.name() == name) found = &a;
            if (!found) throw std::logic_error("quote: no argument for #" + std::string(name));
            out.append(found->tokens());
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

}  // namespace qv
