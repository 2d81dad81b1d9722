/*
 * Parses small items, builds the derive model from each and checks either the model's contents or
 * the first error with its underlined range. The model is checked against the parsed item by
 * pointer, since it refers to the item's own nodes, so both must stay alive together. The tests
 * cover container kinds, fields and variants, the passing of display attributes from an enum to
 * its variants, and what remains after a failed build.
 */
#include <gtest/gtest.h>

#include "derive/model/model.hpp"
#include "derive/model/roles.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

// An item lexed with positions, parsed, and its model built.
struct Model : test::Parsed {
    // Empty only until the constructor body runs: building needs `cx`, which the Parsed base sets
    // up first.
    Opt<Result<Input>> input;

    explicit Model(const std::string& text) : Parsed(text) { input.emplace(test::build_model(*cx)); }

    bool ok() const { return input->ok(); }
    // Valid only when ok() holds and the item is a struct, as the optional is dereferenced
    // unchecked. The same goes for enm() with an enum.
    const Struct& strukt() const { return *input->value().strukt; }
    const Enum& enm() const { return *input->value().enm; }
    // Only for a failed build. Later messages are ignored here, so a test that cares about their
    // number must check it separately.
    const Message& message() { return input->error().messages().at(0); }
    // "start-end" of the first message's underline.
    std::string underline() {
        const Message& m = message();
        // The end comes from the message's last span and is exclusive: a 17-character item on one
        // line gives "1:1-1:18". Start and end are looked up apart because a message may cover
        // several tokens.
        const SourcePos& e = src.positions.at(Span::input_index(m.end.loc)).end;
        return src.at(m.start) + "-" + std::to_string(e.line) + ":" + std::to_string(e.column);
    }
};

TEST(Model, UnionIsRefusedBeforeItsAttributesAreRead) {
    // Both attributes in the second source are malformed and would give errors of their own if
    // they were read. The single expected message shows that the union is refused before that.
    for (const char* src : {"union U { a: u8 }", "#[error(\"x\" junk)] #[source(x)]\nunion U {\n  a: u8\n}"}) {
        SCOPED_TRACE(src);
        Model m(src);
        ASSERT_FALSE(m.ok());
        ASSERT_EQ(m.input->error().messages().size(), 1u);
        EXPECT_EQ(m.message().text, "union as errors are not supported");
        // The line break tells the two sources apart. The underline covers the attributes as well:
        // in the second source it starts at 1:1, on the attribute line, and ends at 4:2, just past
        // the closing brace.
        std::string whole = std::string(src).find('\n') == std::string::npos ? "1:1-1:18" : "1:1-4:2";
        EXPECT_EQ(m.underline(), whole);
    }
}

TEST(Model, ContainerKinds) {
    struct Case {
        const char* item;
        ContainerKind kind;
        const char* text;
    };
    // The delimiters decide the kind, not the number of fields: `S {}` is still a struct and `S()`
    // still a tuple struct, and only `S;` is a unit struct.
    const Case structs[] = {
        {"struct S { a: u8 }", ContainerKind::Struct, "struct"},
        {"struct S {}", ContainerKind::Struct, "struct"},
        {"struct S(u8);", ContainerKind::TupleStruct, "tuple struct"},
        {"struct S();", ContainerKind::TupleStruct, "tuple struct"},
        {"struct S;", ContainerKind::UnitStruct, "unit struct"},
    };
    for (const Case& c : structs) {
        SCOPED_TRACE(c.item);
        Model m(c.item);
        EXPECT_EQ(container_from_struct(m.item.fields), c.kind);
        EXPECT_EQ(to_string(c.kind), c.text);
    }
    // The same rule holds for variants: `B {}` and `D()` have no fields, yet only `F` is a unit
    // variant.
    Model m("enum E { A { a: u8 }, B {}, C(u8), D(), F }");
    const ContainerKind want[] = {ContainerKind::StructVariant, ContainerKind::StructVariant,
                                  ContainerKind::TupleVariant, ContainerKind::TupleVariant, ContainerKind::UnitVariant};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(container_from_variant(m.item.variants[i]), want[i]);
    EXPECT_EQ(to_string(ContainerKind::StructVariant), "struct variant");
    EXPECT_EQ(to_string(ContainerKind::TupleVariant), "tuple variant");
    EXPECT_EQ(to_string(ContainerKind::UnitVariant), "unit variant");
}

TEST(Model, StructFieldsMembersAndTypes) {
    Model m("struct S<'a, T, const N: usize> { r#type: T, plain: &'a [u8; N], #[source] inner: Vec<T> }");
    ASSERT_TRUE(m.ok());
    const Struct& s = m.strukt();
    EXPECT_EQ(s.name.text, "S");
    EXPECT_EQ(m.src.at(s.name.span), "1:8");
    EXPECT_EQ(s.generics, &m.item.generics);
    ASSERT_EQ(s.fields.size(), 3u);

    const Field& raw = s.fields[0];
    EXPECT_TRUE(raw.member.is_named());
    EXPECT_TRUE(raw.member.ident().ident().raw);  // kept as written
    // The text drops the `r#` prefix, while the identifier underneath keeps its raw flag.
    EXPECT_EQ(raw.member.to_string(), "type");
    EXPECT_EQ(m.src.at(raw.member.span()), "1:35");
    EXPECT_EQ(raw.node, &m.item.fields.list[0]);
    EXPECT_EQ(raw.ty, m.item.fields.list[0].ty);
    EXPECT_TRUE(raw.mentions_type_param);

    // `&'a [u8; N]` uses a lifetime and a const parameter, and neither counts as a type parameter.
    EXPECT_FALSE(s.fields[1].mentions_type_param);
    EXPECT_TRUE(s.fields[2].mentions_type_param);
    EXPECT_TRUE(s.fields[2].attrs.source);  // each field reads its own attributes
    EXPECT_FALSE(s.fields[0].attrs.source);

    Model tuple("struct E(A, B);");
    ASSERT_TRUE(tuple.ok());
    ASSERT_EQ(tuple.strukt().fields.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const MemberUnraw& member = tuple.strukt().fields[i].member;
        EXPECT_FALSE(member.is_named());
        EXPECT_EQ(member.index(), i);
        // A tuple field has no name in the source to point at, so its member carries the call site
        // span.
        EXPECT_EQ(member.span(), Span::call_site());
    }

    for (const char* unit : {"struct S;", "struct S {}", "struct S();"}) {
        Model u(unit);
        ASSERT_TRUE(u.ok());
        EXPECT_TRUE(u.strukt().fields.empty());
    }
}

TEST(Model, VariantsKeepTheirNodesAndFields) {
    Model m("enum E<T> { #[error(\"a\")] A, B(T, #[from] u8), C { t: Option<T> } }");
    ASSERT_TRUE(m.ok());
    const Enum& e = m.enm();
    EXPECT_EQ(e.name.text, "E");
    EXPECT_EQ(e.generics, &m.item.generics);
    ASSERT_EQ(e.variants.size(), 3u);
    // Compares addresses, not contents: each model variant must refer to the parsed variant at the
    // same index.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(e.variants[i].node, &m.item.variants[i]);
    EXPECT_EQ(e.variants[1].name.text, "B");
    ASSERT_EQ(e.variants[1].fields.size(), 2u);
    EXPECT_TRUE(e.variants[1].fields[0].mentions_type_param);
    EXPECT_FALSE(e.variants[1].fields[1].mentions_type_param);
    EXPECT_EQ(e.variants[1].fields[1].member.index(), 1u);  // numbered within the variant
    EXPECT_TRUE(e.variants[1].fields[1].attrs.from);
    EXPECT_TRUE(e.variants[2].fields[0].mentions_type_param);
    EXPECT_TRUE(e.variants[0].attrs.display);
    // Attributes pass down from enum to variant, not up: the format on `A` leaves the enum without
    // one.
    EXPECT_FALSE(e.attrs.display);
}

// Inheritance is all or nothing. A variant with a format, `transparent` or `fmt` of its own takes
// none of the three from the enum, so `D` has its own `fmt` but not the enum's format, and `F` has
// its own format but not the enum's `fmt`.
TEST(Model, EnumDisplayAttributesPassToVariantsWithoutAny) {
    // Which of (format, transparent, fmt) each variant ends with, and whose.
    Model m(
        "#[error(\"io failure\")] #[error(fmt = show)] enum E {"
        " A,"
        " B(#[source] Inner),"
        " #[error(transparent)] C(Inner),"
        " #[error(fmt = other)] D,"
        " #[error(\"own\")] F,"
        " #[source] G,"  // not display-related: still inherits
        " }");
    // The streamed message is evaluated only if the assertion fails, which is the one case where
    // message() may be called.
    ASSERT_TRUE(m.ok()) << m.message().text;
    const Enum& e = m.enm();
    const syntax::Attribute* enum_format = &m.item.attrs[0];
    const syntax::Attribute* enum_fmt = &m.item.attrs[1];
    ASSERT_TRUE(e.attrs.display && e.attrs.fmt);
    EXPECT_FALSE(e.attrs.transparent);

    // Identifies each attribute by the address of its parsed node, so an inherited one can be told
    // from the variant's own. A null pointer means the variant must end up without that attribute.
    auto check = [&](size_t v, const syntax::Attribute* display, bool transparent, const syntax::Attribute* fmt) {
        SCOPED_TRACE(e.variants[v].name.text);
        const Attrs& a = e.variants[v].attrs;
        EXPECT_EQ(a.display ? a.display->attribute : nullptr, display);
        EXPECT_EQ(a.transparent.has_value(), transparent);
        EXPECT_EQ(a.fmt ? a.fmt->attribute : nullptr, fmt);
    };
    check(0, enum_format, false, enum_fmt);
    check(1, enum_format, false, enum_fmt);
    check(2, nullptr, true, nullptr);
    check(3, nullptr, false, &m.item.variants[3].attrs[0]);
    check(4, &m.item.variants[4].attrs[0], false, nullptr);
    check(5, enum_format, false, enum_fmt);
    // The format text is the literal as written, quotes included.
    EXPECT_EQ(e.variants[0].attrs.display->format_text, "\"io failure\"");
    EXPECT_EQ(e.variants[0].attrs.fmt->formatter_path.to_string(), "show");

    // `transparent` is inherited by the same rule: `A` gets the enum's, and `B`, with its own
    // format, gets none.
    Model t("#[error(transparent)] enum E { A(X), #[error(\"b\")] B }");
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.enm().variants[0].attrs.transparent->attribute, &t.item.attrs[0]);
    EXPECT_FALSE(t.enm().variants[1].attrs.transparent);
}

TEST(Model, EnumHasDisplay) {
    struct Case {
        const char* item;
        bool has_display;
    };
    // One format or `fmt` anywhere is enough, even on a single variant. `transparent` on variants
    // counts only when all of them have it: with `A` transparent and `B` bare the result is false.
    // An enum without variants has display too.
    const Case cases[] = {
        {"enum E {}", true},
        {"enum E { A, B }", false},
        {"#[error(\"e\")] enum E { A }", true},
        {"#[error(transparent)] enum E { A(X) }", true},
        {"#[error(fmt = f)] enum E { A }", true},
        {"enum E { A, #[error(\"b\")] B }", true},
        {"enum E { A, #[error(fmt = f)] B }", true},
        {"enum E { #[error(transparent)] A(X), #[error(transparent)] B(Y) }", true},
        {"enum E { #[error(transparent)] A(X), B(Y) }", false},
        {"enum E { #[source] A, #[from] B }", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Model m(c.item);
        ASSERT_TRUE(m.ok()) << m.message().text;
        EXPECT_EQ(has_display(m.enm()), c.has_display);
    }
}

TEST(Model, FirstErrorInReadingOrderWins) {
    struct Case {
        const char* item;
        const char* message;
        const char* underline;
    };
    // Most rows hold two errors, and the one read first must be reported. For a duplicate, the
    // underline covers the second attribute: in `#[source] #[source] struct S` that is 1:11-1:20.
    // Repeats count per field, so the `#[backtrace]` on `A` does not clash with those on `B`.
    const Case cases[] = {
        // Item attributes before fields; fields in order.
        {"#[source] #[source] struct S { #[from] #[from] a: A }", "duplicate #[source] attribute", "1:11-1:20"},
        {"struct S { #[from] #[from] a: A, #[source] #[source] b: B }", "duplicate #[from] attribute", "1:20-1:27"},
        {"struct S(#[backtrace] A, #[backtrace] #[backtrace] B);", "duplicate #[backtrace] attribute", "1:39-1:51"},
        // Enum attributes first, then variant after variant: attributes, then fields.
        {"#[error()] enum E { #[source] #[source] A }",
         "unexpected end of input, expected one of: string literal, `transparent`, `fmt`", "1:9-1:10"},
        {"enum E { #[error(\"a\")] #[error(\"b\")] A(#[from] #[from] X), #[source(x)] B }",
         "only one #[error(...)] attribute is allowed", "1:24-1:37"},
        {"enum E { A(#[from] #[from] X), #[source(x)] B }", "duplicate #[from] attribute", "1:20-1:27"},
        {"enum E { A, #[source(x)] B(#[from] #[from] X) }", "unexpected token in attribute", "1:21-1:22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Model m(c.item);
        ASSERT_FALSE(m.ok());
        EXPECT_EQ(m.message().text, c.message);
        EXPECT_EQ(m.underline(), c.underline);
    }
}

// After an error, the model holds what was read before it, whose format
// strings are planned first: an enum's variants before the one whose
// attributes failed, and no struct.
TEST(Model, AfterAnErrorHoldsWhatWasReadBeforeIt) {
    struct Case {
        const char* item;
        Opt<size_t> variants;  // nothing for no enum
    };
    // A variant is added only once its fields are read too. In the first row `A` and `B` are
    // complete when `C` fails, giving 2. In the second, `A` fails in its own field, so the enum is
    // there but holds 0 variants.
    const Case cases[] = {
        {"enum E { A, #[error(\"b\")] B, #[source(x)] C, D }", 2},
        {"enum E { A(#[from] #[from] X), B }", 0},
        {"struct S { a: A, #[from] #[from] b: B }", nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        test::Parsed p(c.item);
        Input input;
        // Calls the build directly with an `input` owned by the test, so that its partial contents
        // can be inspected after the failure.
        ASSERT_FALSE(Input::build(*p.cx, input));
        EXPECT_FALSE(input.strukt.has_value());
        // Presence must agree before the size is read, or the next check could dereference an
        // empty enum.
        ASSERT_EQ(input.enm.has_value(), c.variants.has_value());
        if (c.variants) {
            EXPECT_EQ(input.enm->variants.size(), *c.variants);
        }
    }
}

}  // namespace
}  // namespace qv
