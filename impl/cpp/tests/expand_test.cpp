#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "derive/expand.hpp"
#include "derive/gen/emit.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

TEST(Driver, UnparseableItemGivesOnlyTheParseError) {
    test::Source s = test::lex_source("struct S { a u8 }");
    NoJoinHost host;
    TokenStream out = derive_error(s.tokens, host);
    EXPECT_EQ(test::norm(out), test::norm("const _: () = { extern crate core as __quarvel_core;"
                                          "    __quarvel_core::compile_error! { \"expected `:`\" }"
                                          "};"));
    EXPECT_EQ(s.at(out[13].span), "1:14");  // the call's first token
}

TEST(Driver, UnionIsRefusedOverTheWholeItemWithStandByImpls) {
    test::Source s = test::lex_source("#[error(\"ignored\" junk)]\nunion U {\n    a: u8,\n}");
    NoJoinHost host;
    TokenStream out = derive_error(s.tokens, host);
    std::string text = test::norm(out);
    EXPECT_EQ(text.find(test::norm("const _: () = { extern crate core as __quarvel_core;"
                                   "    __quarvel_core::compile_error! {\"union as errors are not supported\"} };")),
              0u)
        << text;
    EXPECT_EQ(s.at(out[13].span), "1:1");   // from the first token of the item...
    EXPECT_EQ(s.at(out[18].whole), "2:9");  // ...to its last, the brace group
    EXPECT_NE(text.find(test::norm("::quarvel::__private21::Error for U")), std::string::npos);
    EXPECT_NE(text.find(test::norm("::core::fmt::Display for U")), std::string::npos);
    EXPECT_EQ(text.find("compile_error", 80), std::string::npos);  // exactly one message
}

TEST(Driver, GeneratedNameKeepsLocationAndRawFormButResolvesAtCallSite) {
    test::Source s = test::lex_source("union r#union { a: u8 }");
    NoJoinHost host;
    TokenStream out = derive_error(s.tokens, host);
    bool found = false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].kind != Kind::Ident || out.text(TokenId(i)) != "union") continue;
        found = true;
        EXPECT_TRUE(out[i].raw());
        EXPECT_EQ(s.at(out[i].span), "1:7");
        EXPECT_EQ(s.at_res(out[i].span), "call");
    }
    EXPECT_TRUE(found);
}

// The whole derive on field types as deep as the parser accepts, on a
// thread with the stack the parser is held to: the bound names the
// referent of the whole type, and the source's `Option` is seen through.
TEST(Driver, DeepFieldTypesKeepTheirBounds) {
    std::string ty = "T";
    for (int i = 0; i < (syntax::kMaxDepth - 8) / 4; ++i) ty = "&'a [(Box<" + ty + ">,)]";
    std::string src = "#[error(\"{f}\")] struct S<'a, T> { f: " + ty + ", source: Option<Box<" + ty + ">> }";
    test::Source s = test::lex_source(src);
    NoJoinHost host;
    std::string out;
    ASSERT_TRUE(test::run_on_stack((size_t{4} << 20) * test::kSanitizerStackFactor,
                                   [&] { out = test::norm(derive_error(s.tokens, host)); }));
    EXPECT_NE(out.find(test::norm(ty.substr(4) + ": ::core::fmt::Display")), std::string::npos);  // past `&'a `
    EXPECT_NE(out.find(test::norm("Box<" + ty + ">: ::quarvel::__private21::Error + 'static")), std::string::npos);
    EXPECT_EQ(out.find("compile_error"), std::string::npos);
}

// Of several errors the first one the pipeline meets is reported: the
// format plans of the variants read before one whose attributes fail, and
// every plan before the checks.
TEST(Driver, FirstErrorInPipelineOrder) {
    const char* const kAmbiguous =
        "ambiguous reference to positional arguments by number in a tuple variant; change this to a named argument";
    const std::pair<const char*, const char*> cases[] = {
        {"enum E { #[error(\"{0}\", x)] A(u8), #[error(\"b\")] B(#[source] #[source] u8) }", kAmbiguous},
        {"enum E { #[error(\"a\")] A(#[source] #[source] u8), #[error(\"{0}\", x)] B(u8) }",
         "duplicate #[source] attribute"},
        {"enum E { #[error(\"{0}\", x)] #[source] A(u8) }", kAmbiguous},
        {"#[error(\"{0}\", x)] #[from] struct S(u8);",
         "ambiguous reference to positional arguments by number in a tuple struct; change this to a named argument"},
    };
    for (const auto& [item, message] : cases) {
        SCOPED_TRACE(item);
        test::Source s = test::lex_source(item);
        NoJoinHost host;
        std::string out = test::norm(derive_error(s.tokens, host));
        EXPECT_EQ(out.find(test::norm(std::string("const _: () = { extern crate core as __quarvel_core;"
                                                  "    __quarvel_core::compile_error! {\"") +
                                      message + "\"} };")),
                  0u)
            << out;
    }
}

TEST(Driver, CallSiteIdent) {
    Ident id{"Name", true, Span::input(3)};
    Ident c = call_site_ident(id);
    EXPECT_EQ(c.text, "Name");
    EXPECT_TRUE(c.raw);
    EXPECT_EQ(c.span, (Span{5, 0}));
}

}  // namespace
}  // namespace qv
