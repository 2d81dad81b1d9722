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

Error Error::over(const TokenStream& ts, TokenRange r, String text) {
    const size_t b = r.b.index(), e = r.e.index();
    return Error(first_span(ts, b, e), last_span(ts, b, e), std::move(text));
}

void Error::combine(Error other) {
    for (Message& m : other.msgs_) msgs_.push_back(std::move(m));
}

void Error::to_compile_error(TokenStream& out) const {
    // The calls are wholly at the user's tokens, so that each error reads as
    // one at its span and nothing else; a path at those tokens resolves in
    // the user's edition and scope, where edition 2015 has no `::core` and,
    // without `extern crate`, no `::quarvel`. The crate item, named at the
    // call site, is `core` in every edition and needs no prelude; it is bound
    // as the block is read, so the calls expand in the order of the items,
    // and the two-segment path is no name a `macro_rules!` can take.
    if (msgs_.empty()) return;
    const Span cs = Span::call_site();
    out.push_ident("const", cs);
    out.push_ident("_", cs);
    out.push_punct(':', false, cs);
    out.open(Delim::Paren, cs);
    out.close();
    out.push_punct('=', false, cs);
    out.open(Delim::Brace, cs);
    out.push_ident("extern", cs);
    out.push_ident("crate", cs);
    out.push_ident("core", cs);
    out.push_ident("as", cs);
    out.push_ident("__quarvel_core", cs);
    out.push_punct(';', false, cs);
    for (const Message& m : msgs_) {
        out.push_ident("__quarvel_core", m.start);
        out.push_op("::", m.start);
        out.push_ident("compile_error", m.start);
        out.push_punct('!', false, m.start);
        out.open(Delim::Brace, m.end);
        out.push_literal(string_literal(m.text), m.end);
        out.close();
    }
    out.close();
    out.push_punct(';', false, cs);
}

}  // namespace qv
