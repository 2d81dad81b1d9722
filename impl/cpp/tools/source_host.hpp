// A host for the engine run on a lexed file, outside the compiler: spans are
// indices into the lexer's table of source ranges, and a joined span is a new
// entry of that table covering both.
#pragma once

#include "tt/base.hpp"
#include "tt/host.hpp"
#include "tt/lexer.hpp"

namespace qv {

class SourceHost final : public Host {
public:
    // `can_join` false answers like the compiler on stable Rust.
    explicit SourceHost(Vec<SourceRange>& positions, bool can_join = true)
        : positions_(positions), can_join_(can_join) {}

    Opt<Span> join(Span a, Span b) const override {
        if (!can_join_ || !Span::is_input(a.loc) || !Span::is_input(b.loc)) return nullopt;
        positions_.push_back({positions_[Span::input_index(a.loc)].start, positions_[Span::input_index(b.loc)].end});
        return Span::input(static_cast<uint32_t>(positions_.size() - 1));
    }

private:
    Vec<SourceRange>& positions_;
    bool can_join_;
};

}  // namespace qv
