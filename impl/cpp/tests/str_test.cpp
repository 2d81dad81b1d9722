#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/support.hpp"
#include "tt/fail.hpp"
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

// A view of the string's own text, from its start too, where the text it is
// assigned over begins.
TEST(String, AssignsFromItsOwnText) {
    const std::pair<size_t, size_t> parts[] = {{0, 3}, {1, String::npos}, {0, String::npos}, {2, 0}, {5, 20}};
    for (const char* text : kTexts) {
        for (const auto& [pos, n] : parts) {
            String s = text;
            s.assign(s.substr(pos, n));
            EXPECT_EQ(s, std::string(text).substr(std::min(pos, std::strlen(text)), n)) << text << " " << pos;
            EXPECT_EQ(s.c_str()[s.size()], '\0');
        }
    }
}

TEST(String, ChecksSizesAndTheLastChar) {
    String s = "ab";
    EXPECT_THROW(s.reserve(size_t(UINT32_MAX)), Fail);  // with its NUL, past 32 bits
    EXPECT_THROW(s.resize(size_t(UINT32_MAX) + 1), Fail);
    // Read at run time: an optimizer that saw them would warn of the writes
    // they stand for, which the checks never let happen.
    volatile size_t past = String::kMaxSize;  // one past the limit with the two chars there
    volatile size_t wraps = SIZE_MAX;         // a sum that wraps
    EXPECT_THROW(s.append(past, 'x'), Fail);
    EXPECT_THROW(s.append(wraps, 'x'), Fail);
    EXPECT_THROW(s.append(Str(s.data(), wraps)), Fail);
    EXPECT_EQ(s, "ab");
    s.pop_back();
    s.pop_back();
    EXPECT_THROW(s.pop_back(), Fail);
    EXPECT_EQ(s, "");
    EXPECT_EQ(s.c_str()[0], '\0');
    s += "c";  // still usable
    EXPECT_EQ(s, "c");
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
    EXPECT_EQ(Str("__a").find_first_not_of('_'), 2u);
    EXPECT_EQ(Str("__").find_first_not_of('_'), Str::npos);
    // Ordered bytewise as unsigned chars, then by length.
    EXPECT_TRUE(Str("ab") < Str("b"));
    EXPECT_TRUE(Str("a") < Str("ab"));
    EXPECT_TRUE(Str("z") < Str("\xc3\xa9"));
    EXPECT_FALSE(Str("ab") < Str("ab"));
}

// Every search from every start, the end and past it included, finds what
// std::string_view finds.
TEST(Str, FindsLikeStringView) {
    const std::pair<const char*, const char*> cases[] = {
        {"r#type", "yp"}, {"r#type", "pe"},  // a match that ends the text
        {"r#type", "ty"}, {"r#type", "r#type"}, {"r#type", "r#typed"}, {"r#type", ""}, {"aaa", "aa"}, {"", ""},
        {"", "a"},
    };
    for (const auto& [text, needle] : cases) {
        std::string_view theirs(text);
        Str mine(text);
        for (size_t pos :
             {size_t(0), size_t(1), size_t(3), theirs.size(), theirs.size() + 1, Str::npos - 1, Str::npos}) {
            EXPECT_EQ(mine.find(Str(needle), pos), theirs.find(needle, pos)) << text << " / " << needle << " @ " << pos;
            if (*needle) {
                EXPECT_EQ(mine.find(needle[0], pos), theirs.find(needle[0], pos))
                    << text << " / " << needle[0] << " @ " << pos;
            }
        }
    }
}

TEST(String, DecimalDigits) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {10, "10"}, {4294967295u, "4294967295"}, {18446744073709551615u, "18446744073709551615"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(decimal(v), text);
}

// Well-formed UTF-8 decodes to its character and encodes back to the same
// bytes; anything else is refused.
TEST(Utf8, DecodesWellFormedSequencesAndEncodesThemBack) {
    struct Case {
        const char* bytes;
        size_t size;
        uint32_t c;  // 0: refused
        size_t len;
    };
    const Case cases[] = {
        {"a", 1, 'a', 1},
        {"\xC3\xB6", 2, 0xF6, 2},
        {"\xE0\xA4\x85", 3, 0x905, 3},
        {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
        {"\xC0\x80", 2, 0, 0},          // overlong
        {"\xED\xA0\x80", 3, 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 4, 0, 0},  // past U+10FFFF
        {"\xE4\xB8", 2, 0, 0},          // cut short
        {"\xE4\xB8x", 3, 0, 0},
        {"\x80", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        uint32_t v = 0;
        size_t len = 0;
        const bool ok = utf8_at(Str(c.bytes, c.size), 0, v, len);
        EXPECT_EQ(ok, c.c != 0);
        if (!ok) continue;
        EXPECT_EQ(v, c.c);
        EXPECT_EQ(len, c.len);
        String back;
        append_utf8(back, v);
        EXPECT_EQ(Str(back), Str(c.bytes, c.size));
    }
}

TEST(Str, FirstCodePointReadsOneCharacterOrOneBadByte) {
    struct Case {
        std::string_view s;
        char32_t value;
        size_t length;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"a…", U'a', 1},
        {"ö!", U'ö', 2},
        {"一", U'一', 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC3", 0xFFFD, 1},          // cut short
        {"\xE4\xB8x", 0xFFFD, 1},     // not a continuation byte
        {"\x80x", 0xFFFD, 1},         // a continuation byte first
        {"\xC0\x80", 0xFFFD, 1},      // overlong
        {"\xED\xA0\x80", 0xFFFD, 1},  // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s));
        CodePoint cp = first_code_point(c.s);
        EXPECT_EQ(cp.value, c.value);
        EXPECT_EQ(cp.length, c.length);
    }
}

}  // namespace
}  // namespace qv
