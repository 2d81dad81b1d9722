#include <gtest/gtest.h>

#include <string>

#include "derive/text_index.hpp"

namespace qv {
namespace {

TEST(TextIndex, FindsTheFirstPositionOfEachTextAcrossGrowth) {
    Vec<std::string> texts;
    for (int i = 0; i < 1000; ++i) texts.push_back("t" + std::to_string(i % 700));  // 300 repeats
    texts.push_back("");
    auto key = [&texts](uint32_t i) { return std::string_view(texts[i]); };
    TextIndex index;
    EXPECT_FALSE(index.find("t0", key));
    for (uint32_t i = 0; i < texts.size(); ++i) index.insert(i, key);
    for (int i = 0; i < 700; ++i) {
        Opt<uint32_t> p = index.find("t" + std::to_string(i), key);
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
