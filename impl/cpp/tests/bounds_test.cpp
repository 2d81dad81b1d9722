#include <gtest/gtest.h>

#include "derive/gen/bounds.hpp"
#include "tests/support.hpp"
#include "tt/base.hpp"

namespace qv {
namespace {

using test::Parsed;

TEST(InferredBounds, WhereClauses) {
    using Inserts = Vec<std::pair<const char*, const char*>>;
    struct Case {
        const char* item;
        Inserts inserts;
        const char* where;
    };
    const Case cases[] = {
        // Nothing to add: the item's own clause, or nothing at all.
        {"struct S<T>(T);", {}, ""},
        {"struct S<T>(T) where;", {}, ""},
        {"struct S<T>(T) where T: Clone;", {}, "where T: Clone"},
        {"struct S<T>(T) where T: Clone,;", {}, "where T: Clone,"},
        // Inferred predicates follow the user's, with exactly one comma between.
        {"struct S<T>(T);", {{"T", "Tr"}}, "where T: Tr"},
        {"struct S<T>(T) where;", {{"T", "Tr"}}, "where T: Tr"},
        {"struct S<T>(T) where T: Clone;", {{"T", "Tr"}}, "where T: Clone, T: Tr"},
        {"struct S<T>(T) where T: Clone,;", {{"T", "Tr"}}, "where T: Clone, T: Tr"},
        {"struct S<T, U>(T, U) where T: Clone, U: Copy;",
         {{"U", "A"}, {"T", "B"}},
         "where T: Clone, U: Copy, U: A, T: B"},
        // One predicate per type, types and bounds in first-insertion order;
        // a bound is dropped only when its text repeats.
        {"struct S<T, U>(T, U);", {{"T", "A"}, {"U", "B"}, {"T", "C"}, {"T", "A"}, {"U", "B"}}, "where T: A + C, U: B"},
        {"struct S<T>(T);", {{"T", "Error"}, {"T", "Error + 'static"}}, "where T: Error + Error + 'static"},
        {"struct S<T>(T);",
         {{"Vec<T>", "A"}, {"Vec < T >", "B"}, {"<T as Tr>::X", "C"}},
         "where Vec<T>: A + B, <T as Tr>::X: C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Parsed p(c.item);
        InferredBounds bounds;
        for (auto [ty, bound] : c.inserts) bounds.insert(lex_fixed(ty), lex_fixed(bound));
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(c.where));
    }
}

// A formatting trait the item already states for a parameter, by a path that
// can only name it, is not repeated; any other spelling or type keeps it.
TEST(InferredBounds, FormattingTraitsTheItemStates) {
    struct Case {
        const char* item;
        Trait trait;
        const char* where;
    };
    const Case cases[] = {
        {"struct S<'a, T: std::fmt::Display + 'a>(T);", Trait::Display, ""},
        {"struct S<T: Clone + ::core::fmt::Debug>(T);", Trait::Debug, ""},
        {"struct S<T>(T) where T: fmt::LowerHex;", Trait::LowerHex, "where T: fmt::LowerHex"},
        {"struct S<T>(T) where T: Clone, T: core::fmt::Display,;", Trait::Display,
         "where T: Clone, T: core::fmt::Display,"},
        {"struct S<T: std::fmt::Debug>(T);", Trait::Display, "where T: ::core::fmt::Display"},
        {"struct S<T: Display>(T);", Trait::Display, "where T: ::core::fmt::Display"},
        {"struct S<T: my::fmt::Display>(T);", Trait::Display, "where T: ::core::fmt::Display"},
        {"struct S<T, U: std::fmt::Display>(T, U);", Trait::Display, "where T: ::core::fmt::Display"},
        {"struct S<T>(T) where for<'a> T: std::fmt::Display;", Trait::Display,
         "where for<'a> T: std::fmt::Display, T: ::core::fmt::Display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Parsed p(c.item);
        InferredBounds bounds;
        bounds.insert(lex_fixed("T"), c.trait);
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(c.where));
    }
}

TEST(InferredBounds, SpansComeFromTheFirstInsertionOrTheCallSite) {
    InferredBounds bounds;
    Span first = Span::input(100), later = Span::input(200);
    bounds.insert(lex_fixed("T", first), lex_fixed("A", first));
    bounds.insert(lex_fixed("T", later), lex_fixed("B", later));
    bounds.insert(lex_fixed("T", later), lex_fixed("A", later));

    // Without a where clause of its own, `where` is made at the call site.
    Parsed bare("struct S<T>(T);");
    TokenStream w = bounds.augment_where_clause(*bare.cx, bare.item.generics);
    ASSERT_EQ(test::norm(w), test::norm("where T: A + B"));
    EXPECT_EQ(w[0].span, Span::call_site());
    EXPECT_EQ(w[1].span, first);              // T
    EXPECT_EQ(w[2].span, Span::call_site());  // :
    EXPECT_EQ(w[3].span, first);              // A, as first recorded
    EXPECT_EQ(w[4].span, Span::call_site());  // +
    EXPECT_EQ(w[5].span, later);              // B

    // The user's own clause keeps its tokens; the joining comma is made here.
    Parsed own("struct S<T>(T)\nwhere T: Clone;");
    w = bounds.augment_where_clause(*own.cx, own.item.generics);
    ASSERT_EQ(test::norm(w), test::norm("where T: Clone, T: A + B"));
    EXPECT_EQ(own.src.at(w[0].span), "2:1");
    EXPECT_EQ(own.src.at(w[3].span), "2:10");
    EXPECT_EQ(w[4].span, Span::call_site());
}

TEST(InferredBounds, TraitBoundsRenderAsCorePaths) {
    Parsed p("struct S<T>(T);");
    InferredBounds bounds;
    bounds.insert(lex_fixed("T"), Trait::Display);
    bounds.insert(lex_fixed("T"), Trait::Debug);
    bounds.insert(lex_fixed("T"), Trait::Display);
    EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)),
              test::norm("where T: ::core::fmt::Display + ::core::fmt::Debug"));
}

TEST(InferredBounds, FormattingTraitsOfReferencesBoundTheReferent) {
    struct Case {
        const char* ty;  // `«` `»`: an invisible group, as from a `$t:ty`
        Trait trait;
        const char* where;
    };
    const Case cases[] = {
        {"&'a T", Trait::Debug, "where T: ::core::fmt::Debug"},
        {"&T", Trait::Display, "where T: ::core::fmt::Display"},
        {"&'a mut T", Trait::LowerHex, "where T: ::core::fmt::LowerHex"},
        {"&'a &'b mut &T", Trait::Debug, "where T: ::core::fmt::Debug"},
        {"&&'a T", Trait::Debug, "where T: ::core::fmt::Debug"},
        {"\u00ab&'a T\u00bb", Trait::Debug, "where T: ::core::fmt::Debug"},
        {"&'a \u00ab&'b \u00abVec<T>\u00bb\u00bb", Trait::Debug, "where Vec<T>: ::core::fmt::Debug"},
        {"&'a [T]", Trait::Debug, "where [T]: ::core::fmt::Debug"},
        {"&'a <T as Tr>::X", Trait::Display, "where <T as Tr>::X: ::core::fmt::Display"},
        {"&'a (dyn Tr<T> + Send)", Trait::Debug, "where (dyn Tr<T> + Send): ::core::fmt::Debug"},
        {"&'a mut T", Trait::Pointer, ""},  // every reference is `Pointer`
        {"\u00ab&'a T\u00bb", Trait::Pointer, ""},
        // Anything else is bounded whole.
        {"T", Trait::Pointer, "where T: ::core::fmt::Pointer"},
        {"Option<&'a T>", Trait::Debug, "where Option<&'a T>: ::core::fmt::Debug"},
        {"\u00abOption<&'a T>\u00bb", Trait::Debug, "where Option<&'a T>: ::core::fmt::Debug"},
        {"[&'a T; 2]", Trait::Debug, "where [&'a T; 2]: ::core::fmt::Debug"},
        {"(&'a T,)", Trait::Debug, "where (&'a T,): ::core::fmt::Debug"},
        {"*const T", Trait::Debug, "where *const T: ::core::fmt::Debug"},
    };
    Parsed p("struct S<'a, 'b, T>(&'a &'b T);");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        InferredBounds bounds;
        bounds.insert(test::lex_source(c.ty).tokens, c.trait);
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(c.where));
    }
    // Referent and owned type merge into one predicate.
    InferredBounds bounds;
    bounds.insert(lex_fixed("&'a T"), Trait::Debug);
    bounds.insert(lex_fixed("T"), Trait::Debug);
    bounds.insert(lex_fixed("&'b T"), Trait::Display);
    EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)),
              test::norm("where T: ::core::fmt::Debug + ::core::fmt::Display"));
}

TEST(InferredBounds, ErrorBoundsOfSharedReferencesBoundTheReferent) {
    struct Case {
        const char* ty;
        const char* where;
    };
    const Case cases[] = {
        {"&'a T", "where T: Error"},
        {"&'a &T", "where T: Error"},
        {"\u00ab&'static T\u00bb", "where T: Error"},
        {"&'a mut T", "where &'a mut T: Error"},  // no error, whatever it borrows
        {"&'a &'b mut T", "where &'b mut T: Error"},
        {"Option<&'a T>", "where Option<&'a T>: Error"},
        {"T", "where T: Error"},
    };
    Parsed p("struct S<'a, 'b, T>(&'a &'b T);");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        InferredBounds bounds;
        bounds.insert_error(test::lex_source(c.ty).tokens, lex_fixed("Error"));
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(c.where));
    }
}

}  // namespace
}  // namespace qv
