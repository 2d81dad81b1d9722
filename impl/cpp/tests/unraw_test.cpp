/*
 * Checks identifiers and members that set the raw prefix aside. They compare by bare text in NFC,
 * while equals_written looks at the spelling in the source, prefix included. Going back to tokens,
 * to_local decides whether a name needs `r#` and which span it gets. A member is either such a
 * name or a tuple index, and the two kinds stay distinct.
 */
#include <gtest/gtest.h>

#include "derive/model/unraw.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

// The single identifier of `src`, with its source span.
IdentUnraw ident_of(const test::Source& s) { return IdentUnraw(s.tokens.ident(TokenId(0))); }

TEST(IdentUnraw, ComparesOrdersAndDisplaysWithoutRawPrefix) {
    test::Source raw = test::lex_source("r#match");
    test::Source plain = test::lex_source("match");
    IdentUnraw a = ident_of(raw), b = ident_of(plain);
    EXPECT_EQ(a, b);
    // Neither orders before the other, so ordering and equality agree, as sorted containers
    // require.
    EXPECT_FALSE(a < b || b < a);
    EXPECT_EQ(a.to_string(), "match");
    EXPECT_TRUE(a.ident().raw);  // kept as written

    // Ordering is byte-wise on the bare text, raw or not.
    IdentUnraw ab = IdentUnraw(Ident{"ab", true, Span::call_site()});
    IdentUnraw b_ = IdentUnraw(Ident{"b", false, Span::call_site()});
    IdentUnraw upper = IdentUnraw(Ident{"Z", false, Span::call_site()});
    // The raw flag plays no part: with its prefix, `r#ab` would order after `b`.
    EXPECT_LT(ab, b_);
    // `Z` is 0x5A and `a` is 0x61, so upper case comes first.
    EXPECT_LT(upper, ab);
    IdentUnraw high = IdentUnraw(Ident{"\xc3\xa9", false, Span::call_site()});  // é
    EXPECT_LT(b_, high);                                                        // bytes compare unsigned
}

TEST(IdentUnraw, StringComparisonUsesTheTextAsWritten) {
    IdentUnraw raw(Ident{"source", true, Span::call_site()});
    IdentUnraw plain(Ident{"source", false, Span::call_site()});
    EXPECT_FALSE(raw.equals_written("source"));
    EXPECT_TRUE(raw.equals_written("r#source"));
    EXPECT_TRUE(plain.equals_written("source"));
    EXPECT_FALSE(plain.equals_written("r#source"));
    // A mere prefix of the text is no match.
    EXPECT_FALSE(plain.equals_written("sourc"));
}

// Identifiers compare in NFC, as the compiler reads them; what is written
// back keeps the text as written, which an IDE resolves as it stands.
TEST(IdentUnraw, ComparesInNfcAndWritesTheTextAsWritten) {
    auto ident = [](const char* text) { return IdentUnraw(Ident{text, false, Span::call_site()}); };
    // An `o` followed by a combining diaeresis, where `c` has the single character `ö`. NFC
    // composes the first into the second.
    const char* decomposed = "gro\u0308\u00dfe";
    IdentUnraw d = ident(decomposed), c = ident("gr\u00f6\u00dfe");
    EXPECT_EQ(d, c);
    EXPECT_FALSE(d < c || c < d);
    // bare() gives the normalized text, unlike to_string() and to_local() below.
    EXPECT_EQ(d.bare(), c.bare());
    EXPECT_EQ(d.to_string(), decomposed);
    EXPECT_EQ(d.to_local().text, decomposed);
    EXPECT_TRUE(d.equals_written(decomposed));
    // No normalization here: the two spellings differ in their bytes.
    EXPECT_FALSE(d.equals_written("gr\u00f6\u00dfe"));
    EXPECT_EQ(MemberUnraw::named(d), MemberUnraw::named(c));
    EXPECT_EQ(ident("\u212aelvin"), ident("Kelvin"));  // the Kelvin sign is K
    // Ordering agrees with equality: e + U+0301 orders as \u00e9, after f.
    EXPECT_LT(ident("f"), ident("e\u0301"));
    // Composing keeps the accent, so the two letters stay different names.
    EXPECT_NE(ident("e\u0301"), ident("e"));
}

TEST(IdentUnraw, ToLocal) {
    struct Case {
        const char* written;
        const char* local;  // as it prints
        bool keeps_span;    // otherwise the call site
    };
    // An ordinary keyword comes out raw, with the call site as its span. Contextual words lose a
    // prefix they do not need, and path words such as `self` stay bare; both keep their span.
    // `gen` is the mixed case, raw but with its own span.
    const Case cases[] = {
        {"code", "code", true},
        {"r#code", "code", true},
        {"r#union", "union", true},  // contextual words are plain identifiers
        {"default", "default", true},
        {"r#auto", "auto", true},
        {"raw", "raw", true},
        {"macro_rules", "macro_rules", true},
        {"self", "self", true},  // may never be raw
        {"Self", "Self", true},
        {"super", "super", true},
        {"crate", "crate", true},
        {"_", "_", true},
        {"r#type", "r#type", false},
        {"type", "r#type", false},  // a keyword met unprefixed, as in "{type}"
        {"r#await", "r#await", false},
        {"r#async", "r#async", false},
        {"r#dyn", "r#dyn", false},
        {"r#try", "r#try", false},
        {"r#abstract", "r#abstract", false},
        {"r#yield", "r#yield", false},
        {"r#unsized", "r#unsized", false},
        {"r#macro", "r#macro", false},
        {"r#static", "r#static", false},
        {"r#true", "r#true", false},
        {"r#gen", "r#gen", true},  // reserved from edition 2024 on: raw in every edition
        {"gen", "r#gen", true},    // a plain field of an earlier edition
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        test::Source s = test::lex_source(c.written);
        Ident local = ident_of(s).to_local();
        EXPECT_EQ(local.to_string(), c.local);
        // Each source is one token at the start of its text, so a kept span reads "1:1".
        EXPECT_EQ(s.at(local.span), c.keeps_span ? "1:1" : "call");
    }
}

TEST(IdentUnraw, ParsesAnyIdentifierAndRefusesOtherTokens) {
    TokenStream ts = lex_fixed("type r#match self 1");
    Cursor c(ts);
    // Each call moves the cursor on by one token, so the loop leaves it at the literal `1`.
    // Keywords are accepted, raw or not.
    for (const char* want : {"type", "match", "self"}) {
        auto r = parse_ident_unraw(c);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.value().to_string(), want);
    }
    auto r = parse_ident_unraw(c);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().messages()[0].text, "expected identifier");
}

TEST(MemberUnraw, DisplayTokensAndSpans) {
    test::Source s = test::lex_source("r#type plain");
    MemberUnraw unnamed = MemberUnraw::unnamed(3, Span::input(7));
    EXPECT_EQ(unnamed.to_string(), "3");
    EXPECT_EQ(unnamed.span(), Span::input(7));
    TokenStream out;
    // A tuple index is written as a literal with no suffix, as in `x.3`, and carries the member's
    // own span.
    to_tokens(unnamed, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::Literal);
    EXPECT_EQ(out.text(TokenId(0)), "3");
    EXPECT_EQ(out[0].span, Span::input(7));

    MemberUnraw keyword = MemberUnraw::named(IdentUnraw(s.tokens.ident(TokenId(0))));
    MemberUnraw plain = MemberUnraw::named(IdentUnraw(s.tokens.ident(TokenId(1))));
    EXPECT_EQ(keyword.to_string(), "type");
    EXPECT_EQ(s.at(keyword.span()), "1:1");
    // to_tokens appends, so the stream is emptied of the literal first.
    out = TokenStream();
    // The token regains the prefix that to_string() leaves out, or `type` would be read as a
    // keyword.
    to_tokens(keyword, out);
    to_tokens(plain, out);
    EXPECT_EQ(out.to_string(), "r#type plain");
    // `r#type` and the space fill columns 1 to 7, so `plain` starts at 8.
    EXPECT_EQ(s.at(out[1].span), "1:8");
}

TEST(MemberUnraw, Equality) {
    auto named = [](const char* text, bool raw, Span span = Span::call_site()) {
        return MemberUnraw::named(IdentUnraw(Ident{text, raw, span}));
    };
    EXPECT_EQ(named("a", true), named("a", false, Span::input(4)));  // spans ignored
    EXPECT_NE(named("a", false), named("b", false));
    EXPECT_EQ(MemberUnraw::unnamed(1, Span::call_site()), MemberUnraw::unnamed(1, Span::input(2)));
    EXPECT_NE(MemberUnraw::unnamed(1, Span::call_site()), MemberUnraw::unnamed(2, Span::call_site()));
    // Both would print as "0", but a name never equals an index.
    EXPECT_NE(named("0", false), MemberUnraw::unnamed(0, Span::call_site()));

    // An index matches no written name, not even its own digits.
    EXPECT_FALSE(MemberUnraw::unnamed(0, Span::call_site()).equals_written("0"));
    EXPECT_TRUE(named("source", false).equals_written("source"));
    // The written form of this one is `r#source`.
    EXPECT_FALSE(named("source", true).equals_written("source"));
}

}  // namespace
}  // namespace qv
