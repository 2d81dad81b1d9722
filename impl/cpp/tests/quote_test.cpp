#include <gtest/gtest.h>

#include "derive/expand.hpp"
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
    EXPECT_EQ(out[0].span, user);               // self
    EXPECT_EQ(out[2].span, Span::input(9));     // the interpolated field keeps its span
    EXPECT_EQ(out[5].whole, user);              // the group
}

TEST(Quote, PrivateMarkerIsAlwaysCallSite) {
    TokenStream out = quote_spanned(Span::input(2), "::quarvel::#private::Error", {{"private", Private{}}});
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out.text(5), "__private21");
    EXPECT_EQ(out[5].span, Span::call_site());
    EXPECT_EQ(out[0].span, Span::input(2));
}

TEST(Quote, MissingArgumentIsAnInternalError) {
    EXPECT_THROW(quote("#nope"), std::logic_error);
}

}  // namespace
}  // namespace qv
