#include <gtest/gtest.h>

#include "derive/gen/emit.hpp"
#include "quote/quote.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

TEST(Quote, InterpolatesNamedHoles) {
    TokenStream ty = lex_fixed("Vec<u8>");
    Ident name{"E", false, Span::input(0)};
    TokenStream out = quote("impl ::core::fmt::Display for #name where #ty: Clone {}", {{"name", name}, {"ty", ty}});
    EXPECT_EQ(test::norm(out), test::norm("impl ::core::fmt::Display for E where Vec<u8>: Clone {}"));
}

TEST(Quote, SpannedFormSpansOnlyTemplateTokens) {
    Span user = Span::input(5);
    Ident field{"inner", false, Span::input(9)};
    TokenStream out = quote_spanned(user, "self.#field.as_dyn_error()", {{"field", field}});
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0].span, user);            // self
    EXPECT_EQ(out[2].span, Span::input(9));  // the interpolated field keeps its span
    EXPECT_EQ(out[5].whole, user);           // the group
}

TEST(Quote, PrivateMarkerIsAlwaysCallSite) {
    TokenStream out = quote_spanned(Span::input(2), "::quarvel::#private::Error", {{"private", Private{}}});
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out.text(TokenId(5)), "__private21");
    EXPECT_EQ(out[5].span, Span::call_site());
    EXPECT_EQ(out[0].span, Span::input(2));
}

// Every entry of a stream: kind, text, spacing or delimiter, span.
std::string entries(const TokenStream& ts) {
    std::string out;
    for (size_t i = 0; i < ts.size(); ++i) {
        const Token& t = ts[i];
        out += std::to_string(static_cast<int>(t.kind)) + std::string(ts.text(TokenId(i))) +
               (t.ch ? std::string(1, t.ch) : "") + std::to_string(t.flag) + "@" + std::to_string(t.tree_span().loc) +
               " ";
    }
    return out;
}

// Templates give exactly the tokens the lexer reads from the same text:
// spacing of punctuation, lifetimes, identifiers that look like prefixes.
TEST(Quote, TemplatesReadAsTheLexerReadsThem) {
    const char* templates[] = {
        "impl<'a> ::core::fmt::Display for S<'a> { fn f(&'a self) -> u8 {} }",
        "a::<b>() .. x..=y ?; #[allow(x)] #![deny(y)] $ x",
        "& 'static dyn E + 'static, x => { ..}",
        "r b c br cr rust bright r :: b",
        "a\n\tb\r\nc",
    };
    Span span = Span::input(4);
    for (const char* tmpl : templates)
        EXPECT_EQ(entries(quote_spanned(span, tmpl)), entries(lex_fixed(tmpl, span))) << tmpl;
}

// A template read once replays at each use with that use's span and
// arguments, whatever their order; a buffer whose text changed at the same
// address reads as its new text, and a malformed template fails every time.
TEST(Quote, TemplatesReplayWithEachUsesSpanAndArguments) {
    TokenStream a = lex_fixed("A");
    TokenStream b = lex_fixed("B");
    const char* tmpl = "#x + #y";
    for (int round = 0; round < 2; ++round) {
        Span span = Span::input(static_cast<uint32_t>(round));
        EXPECT_EQ(entries(quote_spanned(span, tmpl, {{"x", a}, {"y", b}})),
                  entries(a) + entries(lex_fixed("+", span)) + entries(b))
            << round;
        EXPECT_EQ(test::norm(quote(tmpl, {{"y", a}, {"x", b}})), test::norm("B + A")) << round;
    }
    char buffer[] = "a :: b";
    EXPECT_EQ(test::norm(quote(buffer)), test::norm("a :: b"));
    buffer[2] = ',';
    buffer[3] = ' ';
    EXPECT_EQ(test::norm(quote(buffer)), test::norm("a , b"));
    for (int round = 0; round < 2; ++round) EXPECT_THROW(quote("a (", {}), Fail) << round;
}

// Anything beyond that grammar is a broken invariant, never tokens.
TEST(Quote, MalformedTemplatesAreInternalErrors) {
    TokenStream x = lex_fixed("x");
    const char* bad[] = {
        "#nope",  "(a",     "a)",      "{ # nope }",   "\"a\"",     "1u8",   "'c'", "b'x'",
        "r#type", "r\"s\"", "br\"t\"", "a // comment", "a /* c */", "a / b", "é",
    };
    for (const char* tmpl : bad) EXPECT_THROW(quote(tmpl, {{"x", x}}), Fail) << tmpl;
    EXPECT_EQ(test::norm(quote("# x ::#x", {{"x", x}})), "x : : x");  // a hole may be spaced from its `#`
}

}  // namespace
}  // namespace qv
