#include <gtest/gtest.h>

#include "tt/lit.hpp"

namespace qv {
namespace {

TEST(Lit, StringValues) {
    struct Case {
        const char* lit;
        Opt<String> value;
    };
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("a\"b\\c\n\t\0")", String("a\"b\\c\n\t\0", 8)},
        {R"("\x41\u{e9}\u{1F600}")", "A\xc3\xa9\xf0\x9f\x98\x80"},
        {"\"line \\\n    continued\"", "line continued"},
        {R"(r"raw \n")", "raw \\n"},
        {R"(r#"with "quote""#)", "with \"quote\""},
        {R"("\q")", nullopt},
        {R"("\x80")", nullopt},
        {"'c'", nullopt},
        {"b\"bytes\"", nullopt},
        {"42", nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(str_value(c.lit), c.value) << c.lit;
}

TEST(Lit, IntegerParts) {
    auto p = int_parts("0x1F_u8");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->radix, 16u);
    EXPECT_EQ(p->digits, "1F");
    EXPECT_EQ(p->suffix, "u8");
    EXPECT_EQ(to_u32(*p), 31u);
    EXPECT_EQ(int_parts("7")->suffix, "");
    EXPECT_EQ(to_u32(*int_parts("4294967295")), 4294967295u);
    EXPECT_FALSE(to_u32(*int_parts("4294967296")));
    EXPECT_FALSE(int_parts("1.5"));
    EXPECT_FALSE(int_parts("1e3"));
    EXPECT_FALSE(int_parts("x"));
}

}  // namespace
}  // namespace qv
