#include <gtest/gtest.h>

#include "tests/support.hpp"
#include "tt/tt.hpp"

namespace qv {
namespace {

TEST(Span, ResolvedAtAndLocatedAtSwapOneHandle) {
    Span a = Span::input(3), b = Span::input(7);
    EXPECT_EQ(a.resolved_at(b), (Span{5, 9}));
    EXPECT_EQ(a.located_at(b), (Span{9, 5}));
    EXPECT_EQ(a.resolved_at(Span::call_site()), (Span{5, 0}));
}

TEST(TokenStream, GroupsKnowTheirPartners) {
    TokenStream ts = lex_fixed("a (b [c] {}) d");
    ASSERT_EQ(ts.size(), 10u);
    EXPECT_TRUE(ts[1].is_open(Delim::Paren));
    EXPECT_EQ(ts.next(1), 9u);
    EXPECT_EQ(ts[8].kind, Kind::Close);
    EXPECT_EQ(ts[8].jump, 7u);
    EXPECT_EQ(ts.to_string(), "a(b [c] {}) d");
}

TEST(TokenStream, AppendRangeStaysBalanced) {
    TokenStream ts = lex_fixed("(a [b c] d) e");
    TokenStream part;
    part.append_range(ts, 3, 6);  // from inside `[` to beyond `]`
    EXPECT_EQ(part.to_string(), "b c");
    TokenStream open_only;
    open_only.append_range(ts, 0, 4);  // `( a [ b`
    EXPECT_EQ(open_only.to_string(), "(a [b])");
    EXPECT_EQ(open_only[open_only.size() - 1].kind, Kind::Close);
}

TEST(TokenStream, RendersJointPunctsGlued) {
    struct Case {
        const char* src;
        const char* rendered;
    };
    const Case cases[] = {
        {"a::b", "a::b"},
        {"x -> y", "x -> y"},
        {"&'a T", "& 'a T"},
        {"a, b; c", "a, b; c"},
        {"#[doc = \"x\"]", "#[doc = \"x\"]"},
        {"f(x) r#type", "f(x) r#type"},
        {"a .. b ..= c", "a .. b ..= c"},
    };
    for (const Case& c : cases) EXPECT_EQ(lex_fixed(c.src).to_string(), c.rendered) << c.src;
}

TEST(TokenStream, EqualityIsByText) {
    TokenStream a = lex_fixed("T : Debug", Span::call_site());
    TokenStream b = lex_fixed("T: Debug", Span::input(4));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == lex_fixed("T: Display"));
}

TEST(StringLiteral, EscapesWhatRustRequires) {
    EXPECT_EQ(string_literal("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\x01\"");
    EXPECT_EQ(string_literal("{x} é"), "\"{x} é\"");
}

}  // namespace
}  // namespace qv
