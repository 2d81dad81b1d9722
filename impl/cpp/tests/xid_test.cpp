/*
 * Checks is_xid_start and is_xid_continue against one table of code points, from ASCII up to
 * U+10FFFF.
 */
#include <gtest/gtest.h>

#include "tt/xid.hpp"

namespace qv {
namespace {

TEST(Xid, StartAndContinueAsRustReadsIdentifiers) {
    // In each row start implies cont; `_` counts as a start here, though Unicode's XID_Start
    // leaves it out.
    struct Case {
        char32_t c;
        bool start;
        bool cont;
    };
    // clang-format off
    const Case cases[] = {
        {U'a', true, true},     {U'Z', true, true},      {U'_', true, true},       {U'0', false, true},
        {U'-', false, false},   {U' ', false, false},    {U'ß', true, true},       {U'п', true, true},
        {U'一', true, true},    {0xAA, true, true},      {0xB7, false, true},      // middle dot
        {0x301, false, true},   {0x661, false, true},    {0x2118, true, true},      // combining acute, Arabic-Indic one, script P
        {0xD7, false, false},   {0x1F600, false, false}, {0x10FFFF, false, false}, {0xFFFD, false, false},
        {0x30000, true, true},  {0xE0100, false, true},  {0xE01F0, false, false},  // CJK extension G, variation selectors
    };
    // clang-format on
    for (const Case& c : cases) {
        // The cast makes a failure name its row by number, so 0xB7 shows as 183; EXPECT_EQ lets
        // the later rows still run.
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        EXPECT_EQ(is_xid_start(c.c), c.start);
        EXPECT_EQ(is_xid_continue(c.c), c.cont);
    }
}

}  // namespace
}  // namespace qv
