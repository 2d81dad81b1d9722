/*
 * Exercises peeking and stepping over small token streams. A peek, made on a cursor or on a
 * Lookahead built from one, leaves the cursor where it is; only the taking and eating calls move
 * it, and a copy moves separately from its original.
 */
#include <gtest/gtest.h>

#include "syntax/cursor.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

// The look-ahead used for `#[error(...)]`: a string, `transparent` or `fmt`.
Error lookahead_error(Cursor c) {
    // All three peeks have to fail: the message lists the alternatives in the order they were
    // tried, so reordering these lines changes the expected text.
    Lookahead l(c);
    EXPECT_FALSE(l.peek_literal_str());
    EXPECT_FALSE(l.peek_keyword("transparent"));
    EXPECT_FALSE(l.peek_keyword("fmt"));
    return l.error();
}

TEST(Lookahead, ListsTheAlternativesItTried) {
    test::Source s = test::lex_source("(42) ()");
    Cursor top(s.tokens);
    Cursor inner = top;
    ASSERT_TRUE(top.take_group(Delim::Paren, inner));
    Error e = lookahead_error(inner);
    EXPECT_EQ(e.messages()[0].text, "expected one of: string literal, `transparent`, `fmt`");
    EXPECT_EQ(s.at(e.messages()[0].start), "1:2");

    // `top` now stands at the second group, columns 6 and 7. That group is empty, so the error has
    // no token to point at.
    Cursor empty = top;
    ASSERT_TRUE(top.take_group(Delim::Paren, empty));
    Error at_end = lookahead_error(empty);
    EXPECT_EQ(at_end.messages()[0].text,
              "unexpected end of input, expected one of: string literal, `transparent`, `fmt`");
    EXPECT_EQ(s.at(at_end.messages()[0].start), "1:7");  // the closing parenthesis
}

TEST(Lookahead, RecognisesWhatItLooksFor) {
    TokenStream ts = lex_fixed("r\"raw\" transparent r#fmt b\"no\"");
    Cursor c(ts);
    EXPECT_TRUE(Lookahead(c).peek_literal_str());
    c.take_tree();
    EXPECT_TRUE(Lookahead(c).peek_keyword("transparent"));
    c.take_tree();
    EXPECT_FALSE(c.peek_keyword("fmt"));  // a raw identifier is not the keyword
    c.take_tree();
    // A byte string is a literal, but it does not count as a string literal here.
    EXPECT_FALSE(Lookahead(c).peek_literal_str());
}

TEST(Cursor, TrialCopiesLeaveTheOriginalInPlace) {
    TokenStream ts = lex_fixed("a = b == c => d");
    Cursor c(ts);
    Cursor trial = c;
    trial.take_ident();
    EXPECT_TRUE(trial.peek_eq());
    EXPECT_EQ(c.pos(), 0u);
    trial.take_tree();
    trial.take_ident();
    EXPECT_TRUE(trial.peek_op("=="));
    EXPECT_FALSE(trial.peek_eq());  // `==` is not an assignment
    trial.eat_op("==");
    trial.take_ident();
    EXPECT_FALSE(trial.peek_eq());  // nor is `=>`
}

TEST(Cursor, StepsIntoInvisibleGroups) {
    TokenStream ts;
    Span s = Span::call_site();
    // Entries are the outer opening 0, `a` 1, the inner pair 2 and 3, the outer end 4 and the
    // comma 5.
    ts.open(Delim::None, s);
    ts.push_ident("a", s);
    ts.open(Delim::None, s);
    ts.close();
    ts.close();
    ts.push_punct(',', false, s);
    Cursor c(ts);
    EXPECT_TRUE(c.peek_none_group());
    EXPECT_TRUE(c.peek_ident());
    c.take_ident();
    EXPECT_TRUE(c.peek_punct(','));  // the empty group and both ends are stepped over
    c.take_tree();
    EXPECT_TRUE(c.eof());

    Cursor whole(ts);
    TokenId open = whole.take_tree();  // a tree is the whole invisible group
    EXPECT_EQ(open.index(), 0u);
    EXPECT_TRUE(whole.peek_punct(','));
}

TEST(Cursor, OperatorsNeedJointSpacing) {
    TokenStream joint = lex_fixed("::x");
    TokenStream apart = lex_fixed(": :x");
    EXPECT_TRUE(Cursor(joint).peek_op("::"));
    EXPECT_FALSE(Cursor(apart).peek_op("::"));
}

}  // namespace
}  // namespace qv
