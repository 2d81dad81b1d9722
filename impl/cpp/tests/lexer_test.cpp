/*
 * Runs the lexer over small sources and compares the token stream, or the error, with tables of
 * expected results. A whole stream is checked in one comparison by folding it into a string with a
 * letter per token, while failures are compared by message and by line and column.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support.hpp"
#include "tt/lexer.hpp"

namespace qv {
namespace {

// Raw identifiers give `R`, others `I`, and a punctuation mark gives `j` when joint, else `p`. A
// lifetime is two tokens, a joint `'` and an identifier, so `'a` comes out as `jI`.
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
    // Dots are the delicate part: `.0.1` is `pL`, since `0.1` is one literal, but in `x.0.len()`
    // and `1..2` the dot after the digit stays out of the number.
    const Case cases[] = {
        {"r#type 'a 'static 'r#loop", "RjIjIjR"},
        {"'x' '\\n' b'a' '\\u{1F600}'", "LLLL"},
        // Characters of two, three and four bytes in UTF-8.
        {"'é' 'अ' '€' '😀' 'अ' x", "LLLLLI"},
        {"\"s\" r\"raw\" r#\"a \" b\"# b\"x\" br#\"y\"# c\"z\" cr\"w\" \"t\"suffix", "LLLLLLLL"},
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
        // Spaces in the table only group letters for the reader. kinds() emits none, so they must
        // go before the comparison.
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
    // The tokens are `struct`, `S`, `{`, `a`, `:`, `u8`, `,` and `}`, which fixes the indexes used
    // below.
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
        const char* at;  // line:column
    };
    // An unclosed delimiter is reported at the innermost open one: `x (\n  (a` gives 2:3, not 1:3.
    const Case cases[] = {
        {"(a]", "unexpected closing delimiter `]`", "1:3"},
        {"x (\n  (a", "unclosed delimiter", "2:3"},
        {"x\n  \"abc", "unterminated string literal", "2:3"},
        {"x b'a", "unterminated character literal", "1:3"},
        {"'\\", "unterminated character literal", "1:1"},
        {"x r##y", "expected `\"` in raw string literal", "1:3"},
        {"br#\"abc\"", "unterminated raw string", "1:1"},
        {"f('1)", "expected lifetime name after `'`", "1:3"},
        {"a /* x /* y */", "unterminated block comment", "1:3"},
        {"a ` b", "unexpected character ```", "1:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        LexResult r = lex(c.src, nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(std::to_string(r.error_pos.line) + ":" + std::to_string(r.error_pos.column), c.at);
    }
}

}  // namespace
}  // namespace qv
