/*
 * Pins down the token layer: how spans combine, how groups link their two ends, how streams are
 * copied, rendered and compared, and which words the keyword table holds. The stream tests lex
 * short sources and check token indices or rendered text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support.hpp"
#include "tt/keywords.hpp"
#include "tt/lit.hpp"
#include "tt/tt.hpp"

namespace qv {
namespace {

TEST(Span, ResolvedAtAndLocatedAtSwapOneHandle) {
    Span a = Span::input(3), b = Span::input(7);
    // Input handles start at 2, after the call site's 0, so `a` is {5, 5} and `b` is {9, 9}. The
    // first number is the location and the second the resolution.
    EXPECT_EQ(a.resolved_at(b), (Span{5, 9}));
    EXPECT_EQ(a.located_at(b), (Span{9, 5}));
    EXPECT_EQ(a.resolved_at(Span::call_site()), (Span{5, 0}));
}

TEST(TokenStream, GroupsKnowTheirPartners) {
    TokenStream ts = lex_fixed("a (b [c] {}) d");
    ASSERT_EQ(ts.size(), 10u);
    EXPECT_TRUE(ts[1].is_open(Delim::Paren));
    // The tokens are a ( b [ c ] { } ) d, so `(` is 1 and its `)` is 8. `next` steps over the
    // whole group to `d` at 9, and the jump back is 8 - 1 = 7.
    EXPECT_EQ(ts.next(1), 9u);
    EXPECT_EQ(ts[8].kind, Kind::Close);
    EXPECT_EQ(ts[8].jump, 7u);
    EXPECT_EQ(ts.to_string(), "a(b [c] {}) d");
}

TEST(TokenStream, AppendRangeStaysBalanced) {
    TokenStream ts = lex_fixed("(a [b c] d) e");
    TokenStream part;
    // The range holds `b c ]`. The `]` has no opening partner in it and is dropped.
    part.append_range(ts, token_range(3, 6));  // from inside `[` to beyond `]`
    EXPECT_EQ(part.to_string(), "b c");
    TokenStream open_only;
    open_only.append_range(ts, token_range(0, 4));  // `( a [ b`
    // Both groups left open at the end of the range are closed, the inner one first.
    EXPECT_EQ(open_only.to_string(), "(a [b])");
    EXPECT_EQ(open_only[open_only.size() - 1].kind, Kind::Close);
}

TEST(TokenStream, RendersJointPunctsGlued) {
    struct Case {
        const char* src;
        const char* rendered;
    };
    const Case cases[] = {
        {"a::b", "a::b"},
        {"x -> y", "x -> y"},
        {"&'a T", "& 'a T"},
        {"a, b; c", "a, b; c"},
        {"#[doc = \"x\"]", "#[doc = \"x\"]"},
        {"f(x) r#type", "f(x) r#type"},
        {"a .. b ..= c", "a .. b ..= c"},
    };
    for (const Case& c : cases) EXPECT_EQ(lex_fixed(c.src).to_string(), c.rendered) << c.src;
}

TEST(TokenStream, EqualityIsByText) {
    TokenStream a = lex_fixed("T : Debug", Span::call_site());
    // Differs from `a` in spacing and in spans, neither of which counts.
    TokenStream b = lex_fixed("T: Debug", Span::input(4));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == lex_fixed("T: Display"));
}

// The keyword table holds the strict and reserved words of every edition and
// nothing else: contextual words are plain identifiers.
TEST(Keywords, HoldEveryEditionsReservedWords) {
    struct Group {
        const char* what;
        std::set<std::string> words;
        uint8_t roles;  // of each word, among Reserved, Later and NeverRaw
    };
    const Group groups[] = {
        {"strict since 2015",
         {"as",     "break",  "const", "continue", "else",  "enum",   "extern", "false", "fn",   "for", "if",
          "impl",   "in",     "let",   "loop",     "match", "mod",    "move",   "mut",   "pub",  "ref", "return",
          "static", "struct", "trait", "true",     "type",  "unsafe", "use",    "where", "while"},
         Reserved},
        {"path segments, never raw", {"crate", "self", "Self", "super", "_"}, Reserved | NeverRaw},
        {"reserved since 2015",
         {"abstract", "become", "box", "do", "final", "macro", "override", "priv", "typeof", "unsized", "virtual",
          "yield"},
         Reserved},
        {"strict and reserved since 2018", {"async", "await", "dyn", "try"}, Reserved},
        {"reserved since 2024", {"gen"}, Later},
        {"contextual", {"union", "default", "auto", "raw", "safe", "macro_rules", "static_", "r#type"}, 0},
    };
    // Counts the words that have a role. A word put in two such groups would count twice and break
    // the size check below.
    size_t listed = 0;
    for (const Group& g : groups) {
        for (const std::string& w : g.words) {
            // The mask leaves out any other role bits a table entry has. Contextual words must
            // show none of these three.
            EXPECT_EQ(keyword_roles(w) & (Reserved | Later | NeverRaw), g.roles) << g.what << ": " << w;
            if (g.roles) ++listed;
        }
    }
    EXPECT_EQ(std::size(kKeywords), listed);  // no word the groups do not name
}

}  // namespace
}  // namespace qv
