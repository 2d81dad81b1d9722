#include <gtest/gtest.h>

#include <utility>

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

TEST(StringLiteral, EscapesWhatRustRequires) {
    EXPECT_EQ(string_literal("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\x01\"");
    EXPECT_EQ(string_literal("{x} é"), "\"{x} é\"");
}

// Characters that the compiler lints in a literal or that hide or reorder
// text are escaped; the rest of the text, and bytes of no well-formed UTF-8
// sequence, go over as they are. Every literal reads back as the value.
TEST(StringLiteral, EscapesControlAndBidiCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain \u2068x\u2069", "\"plain \\u{2068}x\\u{2069}\""},
        {"\u202A\u202B\u202C\u202D\u202E", "\"\\u{202a}\\u{202b}\\u{202c}\\u{202d}\\u{202e}\""},
        {"\u2066\u2067 \u200E\u200F\u061C", "\"\\u{2066}\\u{2067} \\u{200e}\\u{200f}\\u{61c}\""},
        {"\u0080\u0085\u009F \u00AD", "\"\\u{80}\\u{85}\\u{9f} \\u{ad}\""},  // C1 controls
        {"\u200B\u2060\uFEFF\u2028\u2029", "\"\\u{200b}\\u{2060}\\u{feff}\\u{2028}\\u{2029}\""},
        {"\U000E0041", "\"\\u{e0041}\""},  // a tag character, four bytes
        {"\x1b[1m\x7f", "\"\\x1b[1m\\x7f\""},
        {"\u00A0\u2027\u202F\u2070 \U0001D11E", "\"\u00A0\u2027\u202F\u2070 \U0001D11E\""},  // neighbours stay
        {"\xE2\x80 \xE2\x80\xAE\xAE \xC0\xAE \xED\xA0\x80", "\"\xE2\x80 \\u{202e}\xAE \xC0\xAE \xED\xA0\x80\""},
        {"\xE2\x80", "\"\xE2\x80\""},  // a sequence cut by the end
    };
    for (const auto& [value, literal] : cases) {
        EXPECT_EQ(string_literal(value), literal) << value;
        Opt<String> back = str_value(string_literal(value));
        ASSERT_TRUE(back.has_value()) << value;
        EXPECT_EQ(*back, value);
    }
}

}  // namespace
}  // namespace qv
