/*
 * Checks the where clause inferred for a Rust item from the bounds its field types need. The tests
 * parse an item from source text, insert types with their bounds into an `InferredBounds`, then
 * ask it for the finished clause and whether that clause may repeat a bound the item already
 * states. Inserting comes first, since both questions are answered from what has been collected so
 * far, and the parsed item supplies the context and generics for them. Bounds go in either as
 * lexed tokens paired with a bound, or as a parsed field type, in which case references are peeled
 * off first.
 */
#include <gtest/gtest.h>

#include <string>

#include "derive/gen/bounds.hpp"
#include "tests/support.hpp"
#include "tt/base.hpp"

namespace qv {
namespace {

using test::Parsed;

TEST(InferredBounds, WhereClauses) {
    using Inserts = Vec<std::pair<const char*, Bound>>;
    const Bound a = bound_of(Trait::Debug), b = bound_of(Trait::Display), c = bound_of(Trait::LowerHex);
    struct Case {
        const char* item;
        Inserts inserts;
        const char* where;
    };
    // Predicate order follows the inserts and not the parameter list: inserting U and then T puts
    // U first. In the five-insert row T collects Debug and LowerHex, its second Debug is dropped,
    // and U keeps a single Display. `Vec<T>` and `Vec < T >` differ only in spacing and share one
    // predicate, so types are matched by their tokens.
    const Case cases[] = {
        // Nothing to add: the item's own clause, or nothing at all.
        {"struct S<T>(T);", {}, ""},
        {"struct S<T>(T) where;", {}, ""},
        {"struct S<T>(T) where T: Clone;", {}, "where T: Clone"},
        {"struct S<T>(T) where T: Clone,;", {}, "where T: Clone,"},
        // Inferred predicates follow the user's, with exactly one comma between.
        {"struct S<T>(T);", {{"T", a}}, "where T: ::core::fmt::Debug"},
        {"struct S<T>(T) where;", {{"T", a}}, "where T: ::core::fmt::Debug"},
        {"struct S<T>(T) where T: Clone;", {{"T", a}}, "where T: Clone, T: ::core::fmt::Debug"},
        {"struct S<T>(T) where T: Clone,;", {{"T", a}}, "where T: Clone, T: ::core::fmt::Debug"},
        {"struct S<T, U>(T, U) where T: Clone, U: Copy;",
         {{"U", a}, {"T", b}},
         "where T: Clone, U: Copy, U: ::core::fmt::Debug, T: ::core::fmt::Display"},
        // One predicate per type, types and bounds in first-insertion order,
        // each bound once.
        {"struct S<T, U>(T, U);",
         {{"T", a}, {"U", b}, {"T", c}, {"T", a}, {"U", b}},
         "where T: ::core::fmt::Debug + ::core::fmt::LowerHex, U: ::core::fmt::Display"},
        {"struct S<T>(T);",
         {{"T", Bound::Error}, {"T", Bound::Error}, {"T", Bound::Static}, {"T", a}},
         "where T: ::quarvel::__private21::Error + 'static + ::core::fmt::Debug"},
        {"struct S<T>(T);",
         {{"Vec<T>", a}, {"Vec < T >", b}, {"<T as Tr>::X", c}},
         "where Vec<T>: ::core::fmt::Debug + ::core::fmt::Display, <T as Tr>::X: ::core::fmt::LowerHex"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.item);
        Parsed p(k.item);
        InferredBounds bounds;
        for (auto [ty, bound] : k.inserts) bounds.insert(lex_fixed(ty), bound);
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(k.where));
        // The items here state nothing but Clone and Copy, so an inferred bound has nothing to
        // repeat.
        EXPECT_FALSE(bounds.may_repeat_stated_bound(*p.cx, p.item.generics));
    }
}

// A formatting trait the item already states for a parameter, by a path that
// surely names it, is not repeated; a path that may name it (`fmt::Display`
// with a user's `mod fmt`, `Display` imported) keeps it, and the impl must
// allow the duplication; any other trait or type keeps it too.
TEST(InferredBounds, FormattingTraitsTheItemStates) {
    struct Case {
        const char* item;
        Trait trait;
        const char* where;
        bool may_repeat;
    };
    // Stated bounds count whether they stand in the parameter list or in the where clause. When
    // nothing is left to add, the user's clause comes back whole, trailing comma included. The
    // last four rows add the bound without allowing a repeat: another trait, a trait with generic
    // arguments, another parameter, and a predicate under `for<'a>` are not taken for the same
    // bound.
    const Case cases[] = {
        {"struct S<'a, T: std::fmt::Display + 'a>(T);", Trait::Display, "", false},
        {"struct S<T: Clone + ::core::fmt::Debug>(T);", Trait::Debug, "", false},
        {"struct S<T: ::std::fmt::Debug>(T);", Trait::Debug, "", false},
        {"struct S<T>(T) where T: Clone, T: core::fmt::Display,;", Trait::Display,
         "where T: Clone, T: core::fmt::Display,", false},
        {"struct S<T>(T) where T: fmt::LowerHex;", Trait::LowerHex, "where T: fmt::LowerHex, T: ::core::fmt::LowerHex",
         true},
        {"struct S<T: fmt::Display>(T);", Trait::Display, "where T: ::core::fmt::Display", true},
        {"struct S<T: Display>(T);", Trait::Display, "where T: ::core::fmt::Display", true},
        {"struct S<T: my::fmt::Display>(T);", Trait::Display, "where T: ::core::fmt::Display", true},
        {"struct S<T: ::fmt::Display>(T);", Trait::Display, "where T: ::core::fmt::Display", true},
        {"struct S<T: std::fmt::Debug>(T);", Trait::Display, "where T: ::core::fmt::Display", false},
        {"struct S<T: std::fmt::Display<u8>>(T);", Trait::Display, "where T: ::core::fmt::Display", false},
        {"struct S<T, U: std::fmt::Display>(T, U);", Trait::Display, "where T: ::core::fmt::Display", false},
        {"struct S<T>(T) where for<'a> T: std::fmt::Display;", Trait::Display,
         "where for<'a> T: std::fmt::Display, T: ::core::fmt::Display", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Parsed p(c.item);
        InferredBounds bounds;
        bounds.insert(lex_fixed("T"), bound_of(c.trait));
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(c.where));
        // Checked apart from the text because the clause can't show it: `T: fmt::Display` and `T:
        // std::fmt::Debug` both lead to the same added Display predicate, yet only the first may
        // repeat it.
        EXPECT_EQ(bounds.may_repeat_stated_bound(*p.cx, p.item.generics), c.may_repeat);
    }
}

// The error trait likewise: left out where the item's path surely names
// core's, kept (and the duplication allowed) where it may name another; the
// `'static` beside it stays either way.
TEST(InferredBounds, ErrorTraitTheItemStates) {
    struct Case {
        const char* item;
        const char* where;
        bool may_repeat;
    };
    // A path ending in `Error` that isn't surely core's is enough to allow the repeat, even
    // `std::fmt::Error`, while `std::error::Report` is not.
    const Case cases[] = {
        {"struct S<T: std::error::Error>(T);", "where T: 'static", false},
        {"struct S<T>(T) where T: ::core::error::Error + Clone;", "where T: ::core::error::Error + Clone, T: 'static",
         false},
        {"struct S<T: error::Error>(T);", "where T: ::quarvel::__private21::Error + 'static", true},
        {"struct S<T: Error>(T);", "where T: ::quarvel::__private21::Error + 'static", true},
        {"struct S<T: std::fmt::Error>(T);", "where T: ::quarvel::__private21::Error + 'static", true},
        {"struct S<T: std::error::Report>(T);", "where T: ::quarvel::__private21::Error + 'static", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Parsed p(c.item);
        InferredBounds bounds;
        // Two separate inserts on one type, so dropping the first must still leave a predicate
        // holding `'static` alone.
        bounds.insert(lex_fixed("T"), Bound::Error);
        bounds.insert(lex_fixed("T"), Bound::Static);
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(c.where));
        EXPECT_EQ(bounds.may_repeat_stated_bound(*p.cx, p.item.generics), c.may_repeat);
    }
}

TEST(InferredBounds, TypesKeepTheSpansOfTheirFirstInsertion) {
    InferredBounds bounds;
    // Two distinct positions, so the span found on T in the output tells which insertion supplied
    // its tokens.
    Span first = Span::input(100), later = Span::input(200);
    bounds.insert(lex_fixed("T", first), bound_of(Trait::Debug));
    bounds.insert(lex_fixed("T", later), bound_of(Trait::Display));

    // Without a where clause of its own, `where` is made at the call site,
    // as are the bounds.
    Parsed bare("struct S<T>(T);");
    TokenStream w = bounds.augment_where_clause(*bare.cx, bare.item.generics);
    ASSERT_EQ(test::norm(w), test::norm("where T: ::core::fmt::Debug + ::core::fmt::Display"));
    // The indexes count `::` as one token: where, T, `:`, `::`, core are 0 to 4.
    EXPECT_EQ(w[0].span, Span::call_site());
    EXPECT_EQ(w[1].span, first);              // T
    EXPECT_EQ(w[2].span, Span::call_site());  // :
    EXPECT_EQ(w[4].span, Span::call_site());  // core

    // The user's own clause keeps its tokens; the joining comma is made here.
    Parsed own("struct S<T>(T)\nwhere T: Clone;");
    // The same collector serves a second item, so building a clause must not use up what was
    // inserted.
    w = bounds.augment_where_clause(*own.cx, own.item.generics);
    ASSERT_EQ(test::norm(w), test::norm("where T: Clone, T: ::core::fmt::Debug + ::core::fmt::Display"));
    EXPECT_EQ(own.src.at(w[0].span), "2:1");
    EXPECT_EQ(own.src.at(w[3].span), "2:10");
    EXPECT_EQ(w[4].span, Span::call_site());
}

TEST(InferredBounds, FormattingTraitsOfReferencesBoundTheReferent) {
    struct Case {
        const char* ty;  // `«` `»`: an invisible group, as from a `$t:ty`
        Trait trait;
        const char* where;
    };
    // A reference implements these traits when its referent does, so peeling goes through every
    // outer layer: `&'a &'b mut &T` loses three and bounds T. Invisible groups around a reference
    // are opened on the way. A reference inside another type, as in `Option<&'a T>`, is not
    // reached.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        // Both lifetimes and T are declared for every row, so a row may use any of them; the type
        // under test is the sole field.
        Parsed p(std::string("struct S<'a, 'b, T>(") + c.ty + ");");
        InferredBounds bounds;
        bounds.insert(*p.cx, p.item.fields.list[0].ty, c.trait);
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(c.where));
    }
    // Referent and owned type merge into one predicate.
    Parsed p("struct S<'a, 'b, T>(&'a T, T, &'b T);");
    InferredBounds bounds;
    // The first two fields both come down to Debug on T, which is written once; the third adds
    // Display to the same predicate, its different lifetime having gone with the reference.
    bounds.insert(*p.cx, p.item.fields.list[0].ty, Trait::Debug);
    bounds.insert(*p.cx, p.item.fields.list[1].ty, Trait::Debug);
    bounds.insert(*p.cx, p.item.fields.list[2].ty, Trait::Display);
    EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)),
              test::norm("where T: ::core::fmt::Debug + ::core::fmt::Display"));
}

TEST(InferredBounds, ErrorBoundsOfSharedReferencesBoundTheReferent) {
    struct Case {
        const char* ty;
        const char* where;
    };
    // Peeling stops at the first `mut`, since `&T` is an error when T is but `&mut T` isn't: `&'a
    // &'b mut T` loses one layer, `&'a mut &'b T` none.
    const Case cases[] = {
        {"&'a T", "where T: E"},
        {"&'a &T", "where T: E"},
        {"\u00ab&'static T\u00bb", "where T: E"},
        {"&'a mut T", "where &'a mut T: E"},  // no error, whatever it borrows
        {"&'a &'b mut T", "where &'b mut T: E"},
        {"&'a mut &'b T", "where &'a mut &'b T: E"},
        {"Option<&'a T>", "where Option<&'a T>: E"},
        {"T", "where T: E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        Parsed p(std::string("struct S<'a, 'b, T>(") + c.ty + ");");
        InferredBounds bounds;
        // This single call has to yield both Error and `'static`, which the earlier test inserted
        // one by one.
        bounds.insert_error(*p.cx, p.item.fields.list[0].ty, true);
        std::string want = c.where;
        // `: E` is shorthand for the full pair of bounds. Each row needs it exactly once: only the
        // first match is replaced, and `replace` throws if there is none.
        want.replace(want.find(": E"), 3, ": ::quarvel::__private21::Error + 'static");
        EXPECT_EQ(test::norm(bounds.augment_where_clause(*p.cx, p.item.generics)), test::norm(want));
    }
}

}  // namespace
}  // namespace qv
