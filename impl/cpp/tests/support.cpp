#include "tests/support.hpp"

#include <stdexcept>

#include "syntax/parse.hpp"

namespace qv::test {

std::string Source::at(Span s) const { return position_text(positions, s.loc); }
std::string Source::at_res(Span s) const { return position_text(positions, s.res); }

Source lex_source(const std::string& src) {
    Source s;
    LexResult r = lex(src, &s.positions);
    if (!r.ok) throw std::logic_error("test source does not lex: " + r.error);
    s.tokens = std::move(r.tokens);
    return s;
}

std::string norm(const TokenStream& ts) {
    std::string out;
    for (size_t i = 0; i < ts.size(); ++i) {
        if (ts[i].delim() == Delim::None && (ts[i].kind == Kind::Open || ts[i].kind == Kind::Close)) continue;
        if (!out.empty()) out.push_back(' ');
        out += ts.range_to_string(i, i + 1);
    }
    return out;
}

std::string norm(const std::string& src) { return norm(lex_fixed(src)); }

Parsed::Parsed(const std::string& text) : src(lex_source(text)) {
    auto r = syntax::parse_derive_input(src.tokens);
    if (!r.ok()) throw std::logic_error("test item does not parse: " + r.error().messages()[0].text);
    item = std::move(r).value();
    cx.emplace(Context{item, host});
}

Input model_of(const Parsed& p) {
    auto in = Input::from_parser(*p.cx);
    if (!in.ok()) throw std::logic_error("test model fails: " + in.error().messages()[0].text);
    return std::move(in).value();
}

}  // namespace qv::test
