#include "syntax/error.hpp"

#include "tt/lit.hpp"

namespace qv {

Span first_span(const TokenStream& ts, size_t b, size_t e) {
    if (b >= e || b >= ts.size()) return Span::call_site();
    return ts[b].tree_span();
}

Span last_span(const TokenStream& ts, size_t b, size_t e) {
    if (b >= e || e > ts.size()) return Span::call_site();
    return ts[e - 1].tree_span();
}

Error Error::over(const TokenStream& ts, size_t b, size_t e, String text) {
    return Error(first_span(ts, b, e), last_span(ts, b, e), std::move(text));
}

void Error::combine(Error other) {
    for (Message& m : other.msgs_) msgs_.push_back(std::move(m));
}

void Error::to_compile_error(TokenStream& out) const {
    // `::quarvel` names the runtime crate in every edition (edition 2015 has
    // no `::core` in the crate root), and every token keeps the user's span,
    // so that the error reads as one at that span and nothing else.
    for (const Message& m : msgs_) {
        out.push_op("::", m.start);
        out.push_ident("quarvel", m.start);
        out.push_op("::", m.start);
        out.push_ident("__private21", m.start);
        out.push_op("::", m.start);
        out.push_ident("compile_error", m.start);
        out.push_punct('!', false, m.start);
        out.open(Delim::Brace, m.end);
        out.push_literal(string_literal(m.text), m.end);
        out.close();
    }
}

}  // namespace qv
