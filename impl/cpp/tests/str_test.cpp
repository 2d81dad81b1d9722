#include <gtest/gtest.h>

#include <string>

#include "tests/support.hpp"
#include "tt/str.hpp"

namespace qv {
namespace {

// The texts straddle the 15 chars a String holds in itself.
const char* const kTexts[] = {"", "a", "fifteen chars..", "sixteen chars...",
                              "a text long enough for the heap, twice over"};

TEST(String, CopiesMovesAndAssignsAcrossTheInlineLimit) {
    for (const char* text : kTexts) {
        String s = text;
        EXPECT_EQ(s, text);
        EXPECT_EQ(s.c_str()[s.size()], '\0') << text;
        String copy = s;
        String moved = static_cast<String&&>(copy);
        EXPECT_EQ(moved, text);
        EXPECT_TRUE(copy.empty()) << text;
        EXPECT_EQ(copy.c_str()[0], '\0');
        copy = moved;  // the moved-from string is usable again
        EXPECT_EQ(copy, text);
        for (const char* other : kTexts) {
            String a = other;
            a = s;
            EXPECT_EQ(a, text) << other;
            String b = other;
            b = static_cast<String&&>(a);
            EXPECT_EQ(b, text) << other;
        }
    }
}

TEST(String, AppendsItsOwnTextWhileGrowing) {
    for (const char* text : kTexts) {
        String s = text;
        std::string expected = text;
        for (int round = 0; round < 3; ++round) {
            s.append(s.view());  // the view dies with the old buffer when the append grows it
            expected += expected;
            EXPECT_EQ(s, expected) << text;
        }
        s.assign(s.substr(1));
        EXPECT_EQ(s, expected.substr(expected.empty() ? 0 : 1)) << text;
    }
}

TEST(String, BuildsTextLikeStdString) {
    String s;
    s += "ab";
    s += 'c';
    s.push_back('d');
    s.append(3, '_');
    EXPECT_EQ(s, "abcd___");
    EXPECT_EQ("x" + s + "y" + 'z', "xabcd___yz");
    s.pop_back();
    s.resize(8);
    EXPECT_EQ(s.view(), Str("abcd__\0\0", 8));
    s.resize(2);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(String(4, '#'), "####");
    EXPECT_EQ(s.find('b'), 1u);
    EXPECT_EQ(s.find('q'), Str::npos);
}

TEST(Str, ViewsCompareAndSearchLikeStringView) {
    Str s = "r#type";
    EXPECT_TRUE(s.starts_with("r#"));
    EXPECT_TRUE(s.ends_with("pe"));
    EXPECT_FALSE(s.starts_with("type#"));
    EXPECT_EQ(s.substr(2), "type");
    EXPECT_EQ(s.substr(9), "");  // past the end: empty
    EXPECT_EQ(s.substr(2, 100), "type");
    EXPECT_EQ(s.find("yp"), 3u);
    EXPECT_EQ(s.find("ty", 3), Str::npos);
    EXPECT_EQ(Str("__a").find_first_not_of('_'), 2u);
    EXPECT_EQ(Str("__").find_first_not_of('_'), Str::npos);
    // Ordered bytewise as unsigned chars, then by length.
    EXPECT_TRUE(Str("ab") < Str("b"));
    EXPECT_TRUE(Str("a") < Str("ab"));
    EXPECT_TRUE(Str("z") < Str("\xc3\xa9"));
    EXPECT_FALSE(Str("ab") < Str("ab"));
}

TEST(String, DecimalDigits) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {10, "10"}, {4294967295u, "4294967295"}, {18446744073709551615u, "18446744073709551615"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(decimal(v), text);
}

}  // namespace
}  // namespace qv
