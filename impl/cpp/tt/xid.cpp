/*
 * Tests whether a code point may start or continue an identifier, by comparison below 0x80 and by
 * range tables from there up.
 */
#include "tt/xid.hpp"

#include <cstdint>

#include "tt/base.hpp"

namespace qv {

namespace xid_detail {
namespace {

struct XidRange {
    uint32_t lo, hi;
};

#include "tt/xid_table.def"

bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace
}  // namespace xid_detail

bool is_xid_start(char32_t c) {
    // ASCII returns here, so table entries below 0x80 would have no effect.
    if (c < 0x80) return xid_detail::is_ascii_alpha(c) || c == '_';
    return find_range(xid_detail::kXidStart, c);
}

bool is_xid_continue(char32_t c) {
    if (c < 0x80) return xid_detail::is_ascii_alpha(c) || c == '_' || (c >= '0' && c <= '9');
    // Searching the start table too keeps every start character valid as a continuation.
    return find_range(xid_detail::kXidStart, c) || find_range(xid_detail::kXidContinueOnly, c);
}

}  // namespace qv
