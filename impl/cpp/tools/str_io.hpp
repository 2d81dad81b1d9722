// Writing the engine's text types to standard streams, for the tools and
// the tests (the engine itself has no streams).
#pragma once

#include <ostream>

#include "tt/str.hpp"

namespace qv {

inline std::ostream& operator<<(std::ostream& os, Str s) {
    return os.write(s.data(), static_cast<std::streamsize>(s.size()));
}
inline std::ostream& operator<<(std::ostream& os, const String& s) { return os << s.view(); }

}  // namespace qv
