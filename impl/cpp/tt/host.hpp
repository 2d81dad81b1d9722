// What the engine asks of the compiler beyond tokens.
#pragma once

#include "tt/base.hpp"
#include "tt/tt.hpp"

namespace qv {

class Host {
public:
    virtual ~Host() = default;
    // A span from the start of `a` to the end of `b`, when the host can make one.
    virtual Opt<Span> join(Span a, Span b) const = 0;
};

// A host without span joining (stable Rust).
class NoJoinHost final : public Host {
public:
    Opt<Span> join(Span, Span) const override { return nullopt; }
};

}  // namespace qv
