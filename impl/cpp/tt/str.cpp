#include "tt/str.hpp"

#include <new>

namespace qv {

String& String::append(Str s) {
    size_t n = s.size();
    if (n == 0) return *this;
    if (n > kMaxSize - n_) too_large();
    if (n_ + n > cap_) {
        // `s` may view this text: copy it over before the old buffer goes.
        size_t want = next_cap(n_ + n);
        char* d = static_cast<char*>(::operator new(want + 1));
        __builtin_memcpy(d, p_, n_);
        __builtin_memcpy(d + n_, s.data(), n);
        release();
        p_ = d;
        cap_ = static_cast<uint32_t>(want);
    } else {
        __builtin_memmove(p_ + n_, s.data(), n);
    }
    set_size(n_ + n);
    return *this;
}

void String::grow(size_t n) {
    if (n > kMaxSize) too_large();
    char* d = static_cast<char*>(::operator new(n + 1));
    __builtin_memcpy(d, p_, n_ + 1);
    release();
    p_ = d;
    cap_ = static_cast<uint32_t>(n);
}

void String::release() {
    if (!local()) ::operator delete(p_);
    p_ = local_;
}

String decimal(uint64_t v) {
    char digits[20];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    String out;
    out.reserve(n);
    while (n) out.push_back(digits[--n]);
    return out;
}

}  // namespace qv
