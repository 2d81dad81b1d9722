#include "tt/xid.hpp"

#include <cstdint>

namespace qv {

namespace xid_detail {
namespace {

struct XidRange {
    uint32_t lo, hi;
};

#include "tt/xid_table.def"

template <size_t N>
bool in(const XidRange (&table)[N], char32_t c) {
    size_t lo = 0, hi = N;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (table[mid].hi < c) lo = mid + 1;
        else hi = mid;
    }
    return lo < N && table[lo].lo <= c;
}

bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace
}  // namespace xid_detail

bool is_xid_start(char32_t c) {
    if (c < 0x80) return xid_detail::is_ascii_alpha(c) || c == '_';
    return xid_detail::in(xid_detail::kXidStart, c);
}

bool is_xid_continue(char32_t c) {
    if (c < 0x80) return xid_detail::is_ascii_alpha(c) || c == '_' || (c >= '0' && c <= '9');
    return xid_detail::in(xid_detail::kXidStart, c) || xid_detail::in(xid_detail::kXidContinueOnly, c);
}

CodePoint first_code_point(Str s) {
    const CodePoint bad{0xFFFD, 1};
    if (s.empty()) return CodePoint{0, 0};
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(0);
    if (b0 < 0x80) return CodePoint{b0, 1};
    size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (n == 0 || n > s.size()) return bad;
    char32_t c = b0 & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return bad;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return CodePoint{c, n};
}

}  // namespace qv
