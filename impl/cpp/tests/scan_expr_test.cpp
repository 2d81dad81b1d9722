#include <gtest/gtest.h>

#include "derive/pass/scan_expr.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

struct ScanCase {
    const char* src;
    // On success: the tokens left unread. On failure: "error: <message> @ <line:col>".
    const char* expect;
};

const ScanCase kScans[] = {
    // Where an argument ends.
    {"a + b, c", ", c"},
    {"x as u8 + 1, y", ", y"},  // the cast type stops before `+`
    {"a == b, c", ", c"},       // `==` is one operator, not `=` twice
    {"a != b, c", ", c"},       // inequality after a path, not a macro call
    {"name!(x), y", ", y"},
    {"x = y + 1", ""},
    {"a && b || !c & *d", ""},
    {"&&x", ""},
    {"-1 - -2", ""},
    {"f(a, b)[0].0.1, z", ", z"},  // commas inside groups, tuple index lexed as a float
    {"a.b::<u8>(1).await?, z", ", z"},
    {"<T as Tr>::f::<u8>(x), y", ", y"},
    {"Vec::<u8>::new()", ""},
    {"Point { x: 1, y: 2 }.x, z", ", z"},  // a struct literal at depth zero
    {"x.r#match", ""},
    {"#[attr] x", ""},
    {"&raw const x, y", ", y"},
    {"&raw, y", ", y"},  // `raw` is a plain variable here
    // Ranges.
    {"x..", ""},
    {"x.., y", ", y"},
    {"..=5", ""},
    {"a..b.c", ""},
    // Closures: the commas between parameters belong to the closure.
    {"|a, b| a + b", ""},
    {"|a, b| a + b, c", ", c"},
    {"move |x: u8| -> u8 { x }, y", ", y"},
    {"async move |x| x", ""},
    {"for<'a> |x: &'a u8| x, y", ", y"},
    // Blocks, conditions and loops: a brace after a condition is its body.
    {"if ready { 1 } else if late { 2 } else { 3 }, z", ", z"},
    {"if a == S { b } + 1, z", ", z"},
    {"match code { 0 => \"ok\", _ => \"bad\" }, z", ", z"},
    {"match x { _ => 1 } + 2", ""},
    {"while let Some(x) = it.next() { }, z", ", z"},
    {"for (i, x) in xs.iter() { }, z", ", z"},
    {"'outer: loop { break 'outer 5 }", ""},
    {"unsafe { f() }.len()", ""},
    {"async { 1 }", ""},
    {"const { 1 }", ""},
    {"let ref mut x @ 1..=9 | -1 = y, z", ", z"},
    // Jumps with and without a value.
    {"return", ""},
    {"return, y", ", y"},
    {"return x + 1, y", ", y"},
    {"break, y", ", y"},
    {"continue 'a, y", ", y"},
    // Failures.
    {"a; b", "error: unsupported expression @ 1:2"},
    {"a b", "error: unsupported expression @ 1:3"},
    {"x.match", "error: unsupported expression @ 1:3"},
    {"if a { b } c", "error: unsupported expression @ 1:12"},
    {"if flag", "error: unsupported expression @ call"},  // the body never came
    {"for x in xs", "error: unsupported expression @ call"},
    {"loop x", "error: unsupported expression @ 1:6"},
    {", x", "error: expected identifier @ 1:1"},  // an empty argument: the path parser's own error
    {"x as, y", "error: expected type @ 1:5"},    // the type parser's own error
};

std::string run(const char* src) {
    test::Source s = test::lex_source(src);
    Cursor c(s.tokens);
    Status st = scan_expr(c);
    if (!st) {
        const Message& m = st.error().messages().front();
        return "error: " + m.text + " @ " + s.at(m.start);
    }
    TokenStream rest;
    rest.append_range(s.tokens, token_range(c.pos(), s.tokens.size()));
    return test::norm(rest);
}

TEST(ScanExpr, StopsAfterOneExpressionOrFails) {
    for (const ScanCase& sc : kScans) {
        std::string expect = sc.expect;
        if (expect.rfind("error:", 0) != 0) expect = test::norm(expect);
        EXPECT_EQ(run(sc.src), expect) << sc.src;
    }
}

// An invisible group (a macro argument) is looked through like plain tokens.
TEST(ScanExpr, StepsThroughInvisibleGroups) {
    TokenStream ts;
    ts.open(Delim::None, Span::call_site());
    ts.append(lex_fixed("a + b"));
    ts.close();
    ts.append(lex_fixed(", c"));
    Cursor c(ts);
    ASSERT_TRUE(scan_expr(c).ok());
    ASSERT_TRUE(c.peek_punct(','));
}

}  // namespace
}  // namespace qv
