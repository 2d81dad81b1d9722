#include "tests/support.hpp"

#include <stdexcept>

namespace qv::test {

namespace {

std::string pos_text(const Vec<SourceRange>& positions, uint32_t handle) {
    if (handle == 0) return "call";
    if (handle == 1) return "mixed";
    if (handle - 2 >= positions.size()) return "?";
    const SourceRange& r = positions[handle - 2];
    return std::to_string(r.start.line) + ":" + std::to_string(r.start.column);
}

}  // namespace

std::string Source::at(Span s) const { return pos_text(positions, s.loc); }
std::string Source::at_res(Span s) const { return pos_text(positions, s.res); }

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

Opt<Span> JoinHost::join(Span a, Span b) const {
    if (a.loc < 2 || b.loc < 2) return nullopt;
    positions_.push_back({positions_[a.loc - 2].start, positions_[b.loc - 2].end});
    return Span::input(static_cast<uint32_t>(positions_.size() - 1));
}

}  // namespace qv::test
