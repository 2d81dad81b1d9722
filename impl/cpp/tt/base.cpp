#include "tt/base.hpp"

#include "tt/fail.hpp"

namespace qv {

void out_of_range() { throw Fail("index out of range"); }
void too_large() { throw Fail("size too large for a container"); }

void* allocate_elements(size_t n, size_t size) {
    if (n > max_elements(size)) too_large();
    const size_t bytes = n * size;
    return ::operator new(bytes);
}

size_t grown_capacity(size_t cap, size_t have, size_t more, size_t size) {
    const size_t max = max_elements(size);
    if (have > max || more > max - have) too_large();
    size_t want = have + more;
    // A first buffer of 64 bytes, or of 4 elements where they are larger:
    // most of the engine's vectors are the text and the indices of short
    // token streams, which from 4 elements grow up to four times to 64 bytes.
    size_t first = size < 16 ? 64 / size : 4;
    size_t twice = cap == 0 ? first : cap < max / 2 ? 2 * cap : max;
    return want > twice ? want : twice;
}

}  // namespace qv
