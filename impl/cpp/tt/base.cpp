#include "tt/base.hpp"

#include <stdexcept>

namespace qv {

void out_of_range() { throw std::logic_error("index out of range"); }

}  // namespace qv
