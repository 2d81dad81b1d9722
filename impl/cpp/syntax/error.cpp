#include "syntax/error.hpp"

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
    for (const Message& m : msgs_) {
        Span start = m.start.resolved_at(Span::call_site());
        Span end = m.end.resolved_at(Span::call_site());
        out.push_op("::", start);
        out.push_ident("core", start);
        out.push_op("::", start);
        out.push_ident("compile_error", start);
        out.push_punct('!', false, start);
        out.open(Delim::Brace, end);
        out.push_literal(string_literal(m.text), end);
        out.close();
    }
}

}  // namespace qv
