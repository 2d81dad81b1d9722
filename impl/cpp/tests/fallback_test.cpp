/*
 * Checks the code that replaces a derive's output when the derive fails: the error messages first,
 * then minimal error and display impls for the item. The tests go through fallback_of, which
 * parses an item from text, passes it with an Error to fallback_expansion and normalizes the
 * result. One test compares the entire output for several item shapes; the other checks only the
 * order of combined messages.
 */
#include <gtest/gtest.h>

#include "derive/gen/fallback.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

std::string fallback_of(const std::string& src, Error err) {
    TokenStream ts = lex_fixed(src);
    auto item = syntax::parse_derive_input(ts);
    // ASSERT_TRUE needs a void function, so this only records a failure and goes on to
    // item.value(); cases must be items that parse.
    EXPECT_TRUE(item.ok());
    NoJoinHost host;
    Context cx{item.value(), host};
    return test::norm(fallback_expansion(cx, std::move(err)));
}

// This body does not depend on the item, so it is appended to each display header.
const char* const kDisplayBody =
    "{ fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result { ::core::unreachable!() } }";

TEST(Fallback, StandByShapes) {
    struct Case {
        const char* item;
        const char* error_impl;    // header and where clause of the error impl
        const char* display_impl;  // header of the display impl
    };
    // Defaults such as `= u8` are dropped in impl headers. The error impl adds a comma after `T:
    // Clone` before its extra bound; the display impl keeps the user's clause as written.
    const Case cases[] = {
        {"struct S;", "impl ::quarvel::__private21::Error for S where for<'workaround> S: ::core::fmt::Debug,",
         "impl ::core::fmt::Display for S"},
        {"struct S<T>(T) where T: Clone;",
         "impl<T> ::quarvel::__private21::Error for S<T> where T: Clone, for<'workaround> S<T>: ::core::fmt::Debug,",
         "impl<T> ::core::fmt::Display for S<T> where T: Clone"},
        {"struct S<T> where T: Clone, { t: T }",
         "impl<T> ::quarvel::__private21::Error for S<T> where T: Clone, for<'workaround> S<T>: ::core::fmt::Debug,",
         "impl<T> ::core::fmt::Display for S<T> where T: Clone,"},
        {"struct S<'a, T: Clone = u8, const N: usize = 2>(&'a [T; N]);",
         "impl<'a, T: Clone, const N: usize> ::quarvel::__private21::Error for S<'a, T, N> where for<'workaround> "
         "S<'a, T, N>: ::core::fmt::Debug,",
         "impl<'a, T: Clone, const N: usize> ::core::fmt::Display for S<'a, T, N>"},
        {"union U { a: u8 }", "impl ::quarvel::__private21::Error for U where for<'workaround> U: ::core::fmt::Debug,",
         "impl ::core::fmt::Display for U"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::string want = test::norm(std::string("const _: () = { extern crate core as __quarvel_core;"
                                                  "    __quarvel_core::compile_error! { \"boom\" } }; "
                                                  "#[automatically_derived] ") +
                                      c.error_impl + " {} #[automatically_derived] " + c.display_impl + kDisplayBody);
        EXPECT_EQ(fallback_of(c.item, Error(Span::call_site(), "boom")), want);
    }
}

TEST(Fallback, AllMessagesComeFirstInOrder) {
    Error e(Span::call_site(), "one");
    e.combine(Error(Span::call_site(), "two"));
    std::string out = fallback_of("enum E {}", std::move(e));
    // A missing text gives npos, the largest size_t, so a missing "two" passes the first
    // comparison below but fails the second.
    size_t one = out.find("\"one\""), two = out.find("\"two\""), impl = out.find("impl");
    ASSERT_NE(one, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_LT(two, impl);
}

}  // namespace
}  // namespace qv
