#include "tt/base.hpp"

#include "tt/fail.hpp"

namespace qv {

void out_of_range() { throw Fail("index out of range"); }
void too_large() { throw Fail("size too large for a container"); }

}  // namespace qv
