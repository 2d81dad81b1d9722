#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support.hpp"
#include "tt/lexer.hpp"

namespace qv {
namespace {

std::string kinds(const TokenStream& ts) {
    std::string out;
    for (size_t i = 0; i < ts.size(); ++i) {
        const Token& t = ts[i];
        switch (t.kind) {
            case Kind::Ident: out += t.raw() ? "R" : "I"; break;
            case Kind::Literal: out += "L"; break;
            case Kind::Punct: out += t.joint() ? "j" : "p"; break;
            case Kind::Open: out += "("; break;
            case Kind::Close: out += ")"; break;
        }
    }
    return out;
}

TEST(Lexer, TokenKindsAndSpacing) {
    struct Case {
        const char* src;
        const char* kinds;
    };
    const Case cases[] = {
        {"r#type 'a 'static", "RjIjI"},
        {"'x' '\\n' b'a' '\\u{1F600}'", "LLLL"},
        {"\"s\" r\"raw\" r#\"a \" b\"# b\"x\" br#\"y\"# c\"z\"", "LLLLLL"},
        {"1 1.5 1e3 0x1F 1u8 2.0f32", "LLLLLL"},
        {".0.1", "pL"},
        {"x.0.len()", "IpLpI()"},
        {"1..2", "LjpL"},
        {"1.foo", "LpI"},
        {"a::<b>() -> !", "Ijjp Ip()jpp"},
        {"// c\n/* a /* nested */ b */ x", "I"},
    };
    for (const Case& c : cases) {
        LexResult r = lex(c.src, nullptr);
        ASSERT_TRUE(r.ok) << c.src << ": " << r.error;
        std::string want = c.kinds;
        want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
        EXPECT_EQ(kinds(r.tokens), want) << c.src;
    }
}

TEST(Lexer, DocCommentsBecomeAttributes) {
    EXPECT_EQ(lex_fixed("/// one\n//! two\n/** three */ x").to_string(),
              "#[doc = \" one\"] # ! [doc = \" two\"] #[doc = \" three \"] x");
    EXPECT_EQ(lex_fixed("//// not doc\n/*** not doc */ x").to_string(), "x");
}

TEST(Lexer, RecordsPositions) {
    test::Source s = test::lex_source("struct S {\n  a: u8,\n}");
    ASSERT_EQ(s.tokens.size(), 8u);
    EXPECT_EQ(s.at(s.tokens[0].span), "1:1");
    EXPECT_EQ(s.at(s.tokens[2].whole), "1:10");  // the brace group
    EXPECT_EQ(s.at(s.tokens[3].span), "2:3");
    EXPECT_EQ(s.at(s.tokens[7].span), "3:1");  // the closing brace
}

TEST(Lexer, RejectsMalformedSource) {
    struct Case {
        const char* src;
        const char* error;
    };
    const Case cases[] = {
        {"(a]", "unexpected closing delimiter `]`"},
        {"(a", "unclosed delimiter"},
        {"\"abc", "unterminated string literal"},
        {"/* x", "unterminated block comment"},
        {"a ` b", "unexpected character ```"},
    };
    for (const Case& c : cases) {
        LexResult r = lex(c.src, nullptr);
        EXPECT_FALSE(r.ok) << c.src;
        EXPECT_EQ(r.error, c.error) << c.src;
    }
}

}  // namespace
}  // namespace qv
