// The exception for a broken invariant of the engine: a bug in the engine,
// never a mistake in the user's input. The FFI entry turns it into an
// internal-error compile_error!. It keeps its message in a fixed buffer, so
// it needs neither <string> nor <stdexcept>.
#pragma once

#include <cstddef>
#include <exception>

#include "tt/str.hpp"

namespace qv {

class Fail final : public std::exception {
public:
    // The message is the parts in order, cut to the buffer's size.
    explicit Fail(Str a, Str b = {}, Str c = {}, Str d = {}) noexcept {
        const Str parts[] = {a, b, c, d};
        size_t n = 0;
        for (Str part : parts)
            for (size_t i = 0; i < part.size() && n + 1 < sizeof(what_); ++i) what_[n++] = part[i];
        what_[n] = '\0';
    }

    const char* what() const noexcept override { return what_; }

private:
    char what_[240];
};

}  // namespace qv
