/*
 * Checks that a TextIndex finds the first position at which a text was inserted, with repeats, an
 * empty text and absent texts. The texts stay in the vector and are read through `key`.
 */
#include <gtest/gtest.h>

#include <string>

#include "tt/text_index.hpp"

namespace qv {
namespace {

// `tN`, built by appending (a prepend trips g++ 12's -Wrestrict at -O2).
std::string text(int n) {
    std::string s = "t";
    s += std::to_string(n);
    return s;
}

TEST(TextIndex, FindsTheFirstPositionOfEachTextAcrossGrowth) {
    Vec<std::string> texts;
    // Position 700 holds "t0" again, yet the lookup must still answer 0.
    for (int i = 0; i < 1000; ++i) texts.push_back(text(i % 700));  // 300 repeats
    texts.push_back("");
    auto key = [&texts](uint32_t i) { return Str(texts[i]); };
    TextIndex index;
    EXPECT_FALSE(index.find("t0", key));
    for (uint32_t i = 0; i < texts.size(); ++i) index.insert(i, key);
    for (int i = 0; i < 700; ++i) {
        Opt<uint32_t> p = index.find(text(i), key);
        ASSERT_TRUE(p) << i;
        EXPECT_EQ(*p, static_cast<uint32_t>(i));
    }
    Opt<uint32_t> empty = index.find("", key);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, 1000u);
    EXPECT_FALSE(index.find("t700", key));
    EXPECT_FALSE(index.find("t", key));
}

}  // namespace
}  // namespace qv
