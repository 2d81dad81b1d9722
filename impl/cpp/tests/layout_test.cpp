#include <gtest/gtest.h>

#include <string>

#include "tools/layout.hpp"
#include "tt/lexer.hpp"

namespace qv {
namespace {

TEST(Layout, BreaksLongAndStatementBracesKeepsTheRestOnALine) {
    struct Case {
        const char* code;
        const char* laid_out;
    };
    const Case cases[] = {
        // A block with statements breaks, however short.
        {"fn f() { a; b }", R"(fn f() {
    a;
    b
}
)"},
        // Short brace groups, parentheses and brackets stay on their line.
        {"let x = E { a: 1, b: [1, 2] };", "let x = E { a : 1, b : [1, 2] };\n"},
        // Attributes end their line; `}` takes a following `,` along.
        {"#[a] #[b(c)] match self { E::A { x, .. } => f(x), E::B => { g(); }, E::C => h(\"{;\") }", R"(#[a]
#[b(c)]
match self {
    E::A { x, .. } => f(x),
    E::B => {
        g();
    },
    E::C => h("{;")
}
)"},
        // Commas inside generics, `->` and `=>` do not break a line.
        {"impl<A, B> X<A, B> { fn f(a: A) -> Vec<Vec<(A, B)>> { g::<A, B>(a); } }", R"(impl < A, B > X < A, B > {
    fn f(a : A) -> Vec < Vec < (A, B) >> {
        g::< A, B > (a);
    }
}
)"},
        // One predicate per line; the body's brace on a line of its own.
        {"impl<T> X for Y<T> where T: A<B, C>, Vec<T>: D, { fn f(); }", R"(impl < T > X for Y < T >
where
    T : A < B, C >,
    Vec < T >: D,
{
    fn f();
}
)"},
        {"impl X for Y where T: A { f }", R"(impl X for Y
where
    T : A
{ f }
)"},
        // Each item starts a line, after an empty body too; a group of items
        // breaks however short.
        {"#[a] impl A for X {} #[a] impl B for X {} impl C for X { fn f() {} pub fn g() {} } struct S {}", R"(#[a]
impl A for X {}
#[a]
impl B for X {}
impl C for X {
    fn f() {}
    pub fn g() {}
}
struct S {}
)"},
        // A block followed by anything else keeps its line.
        {"fn f() { let x = if a {} else { b }; let S {} = s; }", R"(fn f() {
    let x = if a {} else { b };
    let S {} = s;
}
)"},
        // Long groups break even without statements.
        {"E { first_field_name: first_value, second_field_name: second_value }", R"(E {
    first_field_name : first_value,
    second_field_name : second_value
}
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TokenStream ts = lex_fixed(c.code);
        std::string text = layout(ts);
        EXPECT_EQ(text, c.laid_out);
        EXPECT_EQ(lex_fixed(text).to_string(), ts.to_string());  // only spacing changes
    }
}

TEST(Layout, UniformSpacingDependsOnTokensAlone) {
    // The lexer marks `<` joint before `&` and `&` before `'`; generated code
    // may not. Only `::`, `->`, `=>`, `..` and lifetimes are glued.
    EXPECT_EQ(layout(lex_fixed("x: ::y::<&'a T>(..) => a->b"), Spacing::Uniform),
              "x : :: y :: < & 'a T > ( .. ) => a -> b\n");
}

}  // namespace
}  // namespace qv
