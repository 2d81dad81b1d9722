#include <gtest/gtest.h>

#include "syntax/error.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

TEST(Error, CompileErrorCarriesStartAndEndSpans) {
    Error e(Span::input(1), Span::input(4), "bad thing");
    TokenStream out = e.to_compile_error();
    EXPECT_EQ(test::norm(out), test::norm("const _: () = { extern crate core as __quarvel_core;"
                                          "    __quarvel_core::compile_error! { \"bad thing\" }"
                                          "};"));
    // The crate is named at the call site, where `core` is the core library
    // in every edition; the call is wholly at the user's tokens, so that the
    // compiler reports the error there and nowhere else.
    const Span start = Span::input(1), end = Span::input(4);
    size_t call = 0;
    while (call < out.size() && !(out.text(TokenId(call)) == "__quarvel_core" && out[call].span == start)) ++call;
    ASSERT_LT(call + 6, out.size());
    for (size_t i = 0; i < call; ++i) EXPECT_EQ(out[i].tree_span(), Span::call_site()) << i;
    for (size_t i = call; i < call + 5; ++i) EXPECT_EQ(out[i].span, start) << i;  // `__quarvel_core::compile_error!`
    EXPECT_EQ(out[call + 5].whole, end);
    EXPECT_EQ(out[call + 6].span, end);  // the literal
}

TEST(Error, CombinesInOrder) {
    Error e(Span::call_site(), "first");
    e.combine(Error(Span::call_site(), "second \"quoted\""));
    EXPECT_EQ(test::norm(e.to_compile_error()),
              test::norm("const _: () = { extern crate core as __quarvel_core;"
                         "    __quarvel_core::compile_error!{\"first\"}"
                         "    __quarvel_core::compile_error!{\"second \\\"quoted\\\"\"}"
                         "};"));
}

TEST(Error, OverANodeRunsFromFirstToLastTree) {
    test::Source s = test::lex_source("#[source(x)] a");
    Error e = Error::over(s.tokens, TokenRange{TokenId(0), s.tokens.next(TokenId(1))}, "m");
    EXPECT_EQ(s.at(e.messages()[0].start), "1:1");  // `#`
    EXPECT_EQ(s.at(e.messages()[0].end), "1:2");    // the whole bracket group
}

TEST(Result, CarriesValueOrError) {
    auto half = [](int x) -> Result<int> {
        if (x % 2) return Error(Span::call_site(), "odd");
        return x / 2;
    };
    auto quarter = [&](int x) -> Result<int> {
        QV_TRY_ASSIGN(int h, half(x));
        QV_TRY_ASSIGN(int q, half(h));
        return q;
    };
    EXPECT_EQ(quarter(8).value(), 2);
    ASSERT_FALSE(quarter(6).ok());
    EXPECT_EQ(quarter(6).error().messages()[0].text, "odd");
}

}  // namespace
}  // namespace qv
