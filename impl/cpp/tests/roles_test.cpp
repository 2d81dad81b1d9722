/*
 * Parses small structs and enums, builds the model from them and checks which field plays which
 * role: the one converted from, the error's source and the backtrace. The searches return a
 * pointer into the field list or null, which the tests turn into an index or -1. Searches that
 * judge a field by its type also need the context, since a field holds only a reference to its
 * type.
 */
#include <gtest/gtest.h>

#include "derive/model/model.hpp"
#include "derive/model/roles.hpp"
#include "derive/model/types.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"
#include "tools/source_host.hpp"

namespace qv {
namespace {

// An item lexed with positions, parsed, and its model built.
struct Model : test::Parsed {
    // Optional because it can be built only after the base has lexed and parsed the text; the
    // constructor body fills it in.
    Opt<Input> input;

    explicit Model(const std::string& text) : Parsed(text) { input.emplace(test::model_of(*this)); }
};

// Position of a found field in its list, or -1.
int pos(const Vec<Field>& fields, const Field* f) { return f ? static_cast<int>(f - fields.data()) : -1; }

// The rows set out the order of precedence. `#[source]` comes first, then `#[from]`, then a field
// named exactly `source`. For the backtrace an attribute beats a matching type, and among matching
// types the first one counts.
TEST(Roles, SearchesOverAFieldList) {
    struct Case {
        const char* item;
        // Expected indexes, with -1 for no such field. In the rows where one field is both from
        // and backtrace, as in `#[from] #[backtrace] inner: Inner`, the distinct search gives -1
        // while the plain one gives 0.
        int from, source, backtrace, distinct_backtrace;
    };
    const Case cases[] = {
        {"struct S;", -1, -1, -1, -1},
        {"struct S(#[from] io::Error, Backtrace);", 0, 0, 1, 1},
        {"struct S { #[from] #[backtrace] inner: Inner }", 0, 0, 0, -1},
        {"struct S { source: io::Error, #[source] cause: Other }", -1, 1, -1, -1},
        {"struct S { #[from] a: A, #[source] b: B }", 0, 0, -1, -1},
        {"struct S { #[source] a: A, #[from] b: B }", 1, 0, -1, -1},
        {"struct S { bt: Backtrace, #[backtrace] trace: Option<Backtrace> }", -1, -1, 1, 1},
        {"struct S { a: Backtrace, b: std::backtrace::Backtrace }", -1, -1, 0, 0},
        {"struct S { source: String }", -1, 0, -1, -1},
        {"struct S { r#source: String }", -1, -1, -1, -1},
        {"struct S { Source: String, sources: String }", -1, -1, -1, -1},
        {"struct S(String);", -1, -1, -1, -1},  // a tuple field is no source by convention
        {"struct S { a: A, source: B, source2: C }", -1, 1, -1, -1},
        {"struct S { #[from] a: A, #[backtrace] b: Backtrace }", 0, 0, 1, 1},
        {"struct S { #[from] #[backtrace] a: A, b: Backtrace }", 0, 0, 0, -1},  // the attribute wins
        {"struct S { #[from] a: Backtrace }", 0, 0, 0, -1},                     // the from field by type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Model m(c.item);
        const Struct& s = *m.input->strukt;
        EXPECT_EQ(pos(s.fields, from_field(s)), c.from);
        EXPECT_EQ(pos(s.fields, source_field(s)), c.source);
        EXPECT_EQ(pos(s.fields, backtrace_field(*m.cx, s)), c.backtrace);
        EXPECT_EQ(pos(s.fields, distinct_backtrace_field(*m.cx, s)), c.distinct_backtrace);
    }
}

// The same searches on variants. A finds its source through `#[from]`, B by the field's name, and
// C has no fields, so each search on it gives null and nothing is taken from a neighbouring
// variant.
TEST(Roles, VariantSearchesUseTheVariantsOwnFields) {
    Model m("enum E { A(#[from] X), B { source: Y, bt: Backtrace }, C }");
    const Enum& e = *m.input->enm;
    const Variant& a = e.variants[0];
    const Variant& b = e.variants[1];
    const Variant& c = e.variants[2];
    EXPECT_EQ(pos(a.fields, from_field(a)), 0);
    EXPECT_EQ(pos(a.fields, source_field(a)), 0);
    EXPECT_EQ(backtrace_field(*m.cx, a), nullptr);
    EXPECT_EQ(from_field(b), nullptr);
    EXPECT_EQ(pos(b.fields, source_field(b)), 0);
    EXPECT_EQ(pos(b.fields, backtrace_field(*m.cx, b)), 1);
    EXPECT_EQ(pos(b.fields, distinct_backtrace_field(*m.cx, b)), 1);
    EXPECT_EQ(source_field(c), nullptr);
    EXPECT_EQ(distinct_backtrace_field(*m.cx, c), nullptr);
}

// The last path segment decides, and what comes before it does not matter. It must read
// `Backtrace` and have no arguments, though empty angle brackets are accepted. Wrapping types,
// parentheses included, do not count, but invisible groups are looked through at any depth shown
// here.
TEST(Roles, WhichTypesAreTheBacktraceType) {
    struct Case {
        const char* ty;
        bool backtrace;
    };
    const Case cases[] = {
        {"Backtrace", true},
        {"std::backtrace::Backtrace", true},
        {"::std::backtrace::Backtrace", true},
        {"other::Backtrace", true},
        {"<T as Tr>::Backtrace", true},
        {"Backtrace<>", true},
        {"Backtrace::<>", true},
        {"Backtrace<T>", false},
        {"Backtrace<'a>", false},
        {"Backtrace()", false},
        {"Option<Backtrace>", false},
        {"Box<Backtrace>", false},
        {"&Backtrace", false},
        {"(Backtrace)", false},
        {"[Backtrace; 1]", false},
        {"r#Backtrace", false},
        {"backtrace", false},
        {"Backtrace::Inner", false},
        {"dyn Backtrace", false},
        {"Backtrace!()", false},
        {"\u00abBacktrace\u00bb", true},  // a `$t:ty` fragment
        {"\u00ab\u00abstd::backtrace::Backtrace\u00bb\u00bb", true},
        {"\u00abOption<Backtrace>\u00bb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        Model m(std::string("struct S { f: ") + c.ty + " }");
        const Field& f = m.input->strukt->fields[0];
        // Asked twice for the same type, because a repeated question must give the same answer as
        // the first.
        EXPECT_EQ(type_is_backtrace(*m.cx, f.ty), c.backtrace);
        EXPECT_EQ(type_is_backtrace(*m.cx, f.ty), c.backtrace);
    }
}

// Checks where an error about a field's source is reported, first without a way to join spans and
// then with one.
TEST(Roles, SourceSpan) {
    // `#[source]` wins over `#[from]`; without either, the member's span.
    Model m("struct S { #[from] #[source] a: A, #[from] b: B, c: C }");
    const Vec<Field>& f = m.input->strukt->fields;
    // In this item the second attribute opens in column 20, so its name begins in column 22. The
    // first attribute is passed over although it comes earlier.
    EXPECT_EQ(m.src.at(source_span(f[0])), "1:22");  // `source` (no join: the name)
    EXPECT_EQ(m.src.at(source_span(f[1])), "1:38");  // `from`
    EXPECT_EQ(m.src.at(source_span(f[2])), "1:50");  // `c`

    test::Source src = test::lex_source("struct S { #[from] a: A }");
    auto item = syntax::parse_derive_input(src.tokens);
    ASSERT_TRUE(item.ok());
    // This host can join two spans into one, so the result runs from the `#` to the closing
    // bracket instead of covering just the name.
    SourceHost join(src.positions);
    Context cx{item.value(), join};
    auto in = test::build_model(cx);
    ASSERT_TRUE(in.ok());
    Span s = source_span(in.value().strukt->fields[0]);
    EXPECT_EQ(src.at(s), "1:12");  // the whole attribute
    // The end column is exclusive: `#[from]` fills columns 12 to 18, so it ends at 19.
    EXPECT_EQ(src.positions.at(Span::input_index(s.loc)).end.column, 19u);

    // `#[backtrace]` does not count as a source attribute, and a tuple member has no name to point
    // at, so the call site is what remains.
    Model t("struct T(#[backtrace] A);");
    EXPECT_EQ(source_span(t.input->strukt->fields[0]), Span::call_site());  // an unnamed member
}

// One matching variant is enough for the whole enum. The last row finds its backtrace in A and its
// source in B, so the two answers are independent. A transparent variant counts as having a source
// even though its field has no attribute and no name.
TEST(Roles, EnumHasSourceAndBacktrace) {
    struct Case {
        const char* item;
        bool has_source;
        bool has_backtrace;
    };
    const Case cases[] = {
        {"enum E {}", false, false},
        {"enum E { A, B(X) }", false, false},
        {"enum E { A, B { source: X } }", true, false},
        {"enum E { A, B(#[from] X) }", true, false},
        {"enum E { #[error(transparent)] Other(Inner) }", true, false},
        {"#[error(transparent)] enum E { Other(Inner) }", true, false},  // inherited
        {"enum E { A, B(Backtrace) }", false, true},
        {"enum E { A(#[backtrace] X), B(#[source] Y) }", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Model m(c.item);
        EXPECT_EQ(has_source(*m.input->enm), c.has_source);
        EXPECT_EQ(has_backtrace(*m.cx, *m.input->enm), c.has_backtrace);
    }
}

}  // namespace
}  // namespace qv
