/*
 * Carries the allocating half of String together with the conversions between UTF-8, code points
 * and decimal digits. A short text sits in the object's own buffer; once it outgrows the capacity,
 * append or grow copies it to a heap block, releases the old storage and points at the new block.
 * Decoding goes through utf8_at, on which first_code_point builds, while append_utf8 and decimal
 * produce their text through push_back.
 */
#include "tt/str.hpp"

#include <new>

namespace qv {

String& String::append(Str s) {
    size_t n = s.size();
    if (n == 0) return *this;
    // n_ never exceeds kMaxSize, so this subtraction cannot wrap, whereas n_ + n could for a huge
    // `n`.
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
    // The extra byte brings the terminating NUL along; cap_ does not count it, hence n + 1 above.
    __builtin_memcpy(d, p_, n_ + 1);
    release();
    p_ = d;
    cap_ = static_cast<uint32_t>(n);
}

void String::release() {
    if (!local()) ::operator delete(p_);
    // Pointing back at local_ keeps a second release from freeing the block twice. n_ and cap_
    // still describe the old text, so a caller that goes on using the object must set them.
    p_ = local_;
}

bool utf8_at(Str s, size_t i, uint32_t& c, size_t& len) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (i >= s.size()) return false;
    const unsigned char lead = b(0);
    // The least value that needs this length, to refuse overlong forms: E0 80 80 decodes to 0,
    // below 0x800. E2 82 AC passes, going from 0x2 through 0x82 to 0x20AC.
    uint32_t min = 0;
    if (lead < 0x80) {
        len = 1;
        c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        c = lead & 0x1Fu;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        c = lead & 0x0Fu;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        c = lead & 0x07u;
        min = 0x10000;
    } else {
        return false;
    }
    if (s.size() - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return false;
        c = c << 6 | (b(k) & 0x3Fu);
    }
    return c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

CodePoint first_code_point(Str s) {
    if (s.empty()) return CodePoint{0, 0};
    uint32_t c = 0;
    size_t len = 0;
    if (!utf8_at(s, 0, c, len)) return CodePoint{0xFFFD, 1};
    return CodePoint{c, len};
}

void append_utf8(String& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

String decimal(uint64_t v) {
    // The largest 64-bit value has 20 digits. They are stored lowest first, so 405 is held as 5,
    // 0, 4 and read backwards; the do loop makes 0 yield one digit.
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
