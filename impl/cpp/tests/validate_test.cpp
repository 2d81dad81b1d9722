/*
 * Runs small Rust items through lexing, parsing, model building and validation, then checks which
 * message comes back and which piece of source it underlines. Refused items are rows of a table
 * that expect_refusals feeds one at a time to a fresh Checked, whose constructor does the whole
 * pipeline and whose underlined() turns a message's spans back into text. Many rows break several
 * rules at once, so the tables pin the order of the rules as well as their wording. Accepted items
 * and the lifetime predicate have loops of their own at the end.
 */
#include <gtest/gtest.h>

#include "derive/check/validate.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

// An item lexed with positions, parsed, its model built and validated.
struct Checked : test::Parsed {
    // Must stay the exact string that was lexed, because offset() and underlined() index into it
    // with the positions of its tokens.
    std::string text;
    // Empty until the constructor's body runs, since the model can be built only from a finished
    // Parsed base.
    Opt<Input> input;
    Opt<Status> status;

    // The base is initialised before the members, so it reads source while that is still whole;
    // only then is the string moved into text.
    explicit Checked(std::string source) : Parsed(source), text(std::move(source)) {
        input.emplace(test::model_of(*this));
        status.emplace(validate(*cx, *input));
    }

    size_t offset(SourcePos p) const {
        size_t off = 0;
        // One step for each line before the wanted one; a single-line item never enters the loop.
        for (uint32_t line = 1; line < p.line; ++line) off = text.find('\n', off) + 1;
        return off + p.column - 1;
    }
    // The source text a message underlines, and which occurrence of that
    // text in the item it is (0 for the first).
    std::pair<std::string, int> underlined(const Message& m) const {
        // A message carries input spans, not positions. Its start span gives the first token's
        // beginning and its end span the last token's end, so a message over several tokens yields
        // everything between them, spaces included.
        size_t b = offset(src.positions.at(Span::input_index(m.start.loc)).start);
        size_t e = offset(src.positions.at(Span::input_index(m.end.loc)).end);
        std::string part = text.substr(b, e - b);
        int occurrence = 0;
        // Counts the matches that start before b. The text is certain to match at b itself, which
        // ends the loop. In "struct S(#[source] A, #[source] B);" the second attribute starts at
        // 22 and the first at 9, so the result is 1.
        for (size_t at = text.find(part); at < b; at = text.find(part, at + 1)) occurrence++;
        return {part, occurrence};
    }
};

// One table row, filled by position. A row that names an extra_field must therefore write out the
// occurrence too, even when it is 0.
struct Refusal {
    const char* item;
    const char* message;
    const char* underlined;
    int occurrence = 0;                 // of the underlined text in the item
    // When null, exactly one message is expected; when set, exactly two.
    const char* extra_field = nullptr;  // underlined by the second message of kFromFields
};

// First message of a pair: it underlines the #[from] attribute, while kFromExtraField follows it
// under the field that is one too many.
const char* const kFromFields = "deriving From requires no fields other than source and backtrace";
const char* const kFromExtraField =
    "#[from] cannot fill this field; remove it, or drop #[from] and write the From conversion by hand";

// Checks each row for the exact number of messages, their text and their place. A failed ASSERT
// returns from this function and so skips the remaining rows, while a failed EXPECT lets them run.
void expect_refusals(const Vec<Refusal>& cases) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.item);
        Checked v(c.item);
        // Has to come before error() is read, which is there only for a refusal.
        ASSERT_FALSE(v.status->ok());
        const auto& messages = v.status->error().messages();
        // The exact count shows that validation stops at the first broken rule instead of
        // collecting them all, and it guards the indexing of messages below.
        ASSERT_EQ(messages.size(), c.extra_field ? 2u : 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(v.underlined(messages[0]), std::make_pair(std::string(c.underlined), c.occurrence));
        if (c.extra_field) {
            EXPECT_EQ(messages[1].text, kFromExtraField);
            // Only the text is compared here, so a row cannot tell which of several equal fields
            // was underlined.
            EXPECT_EQ(v.underlined(messages[1]).first, c.extra_field);
        }
    }
}

// These texts are compared whole, so a change of wording in the validator needs the same change
// here.
const char* const kNotHereFrom = "not expected here; the #[from] attribute belongs on a specific field";
const char* const kNotHereSource = "not expected here; the #[source] attribute belongs on a specific field";
const char* const kNotHereBacktrace = "not expected here; the #[backtrace] attribute belongs on a specific field";
const char* const kTransparentDisplay = "cannot have both #[error(transparent)] and a display attribute";
const char* const kTransparentFmt = "cannot have both #[error(transparent)] and #[error(fmt = ...)]";
const char* const kFmtDisplay = "cannot have both #[error(fmt = ...)] and a format arguments attribute";
// Shared by structs and variants; what differs is the underlined text, the attribute for a struct
// and the whole variant for a variant.
const char* const kOneField = "#[error(transparent)] requires exactly one field";
const char* const kFmtStruct =
    "#[error(fmt = ...)] is only supported in enums; for a struct, handwrite your own Display impl";
const char* const kMissing = "missing #[error(\"...\")] display attribute";
// A transparent attribute on a field has its own message and is found during the walk over the
// fields. The other #[error(...)] forms on a field get kFieldDisplay, from a later check.
const char* const kFieldTransparent =
    "#[error(transparent)] needs to go outside the enum or struct, not on an individual field";
const char* const kFromNotSource = "#[from] is only supported on the source field, not any other field";
const char* const kLifetime =
    "non-static lifetimes are not allowed in the source of an error, because std::error::Error requires the source "
    "is dyn Error + 'static";
const char* const kFieldDisplay =
    "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum variant";

// A clash of two #[error] forms underlines the display attribute if there is one, otherwise the
// fmt one. The ordering rows write their attributes in the reverse of the rule order, so a
// validator that reported whichever attribute it met first would fail them.
TEST(Validation, AttributesOfStructsEnumsAndVariants) {
    expect_refusals({
        {"#[from] struct S(A);", kNotHereFrom, "#[from]"},
        {"#[source] enum E {}", kNotHereSource, "#[source]"},
        {"enum E { #[backtrace] A }", kNotHereBacktrace, "#[backtrace]"},
        {"#[error(\"x\")] #[error(transparent)] struct S(A);", kTransparentDisplay, "#[error(\"x\")]"},
        {"#[error(transparent)] #[error(fmt = f)] enum E { A(X) }", kTransparentFmt, "#[error(fmt = f)]"},
        {"enum E { #[error(\"x\")] #[error(fmt = f)] A }", kFmtDisplay, "#[error(\"x\")]"},
        // The rules in their order.
        {"#[backtrace] #[source] #[from] struct S(A);", kNotHereFrom, "#[from]"},
        {"#[backtrace] #[source] struct S(A);", kNotHereSource, "#[source]"},
        {"#[error(fmt = f)] #[error(transparent)] #[error(\"x\")] #[backtrace] struct S(A);", kNotHereBacktrace,
         "#[backtrace]"},
        {"#[error(fmt = f)] #[error(transparent)] #[error(\"x\")] struct S(A);", kTransparentDisplay,
         "#[error(\"x\")]"},
    });
}

// Exactly one field means that none is refused as well as two, whether the struct is a unit or has
// empty braces. The last rows also hold a duplicate #[from] or a #[from] beside #[source], to show
// that the struct's own rules win.
TEST(Validation, TransparentAndFormatterStructs) {
    expect_refusals({
        {"#[error(transparent)] struct S(A, B);", kOneField, "#[error(transparent)]"},
        {"#[error(transparent)] struct S;", kOneField, "#[error(transparent)]"},
        {"#[error(transparent)] struct S {}", kOneField, "#[error(transparent)]"},
        {"#[error(transparent)] struct S(#[source] A);", "transparent error struct can't contain #[source]",
         "#[source]"},
        {"#[error(fmt = f)] struct S;", kFmtStruct, "#[error(fmt = f)]"},
        // Transparent rules come before the formatter rule and the field rules.
        {"#[error(transparent)] struct S(#[from] A, #[from] B);", kOneField, "#[error(transparent)]"},
        {"#[error(transparent)] struct S(#[from] #[source] A);", "transparent error struct can't contain #[source]",
         "#[source]"},
        {"#[error(fmt = f)] struct S(#[from] A, #[from] B);", kFmtStruct, "#[error(fmt = f)]"},
    });
}

// A variant without a format of its own takes the enum's transparent and must then have one field.
// The underlined text runs from the variant's first attribute, doc comments included, to the end
// of its discriminant.
TEST(Validation, TransparentVariants) {
    expect_refusals({
        {"#[error(transparent)] enum E { X(A, B) }", kOneField, "X(A, B)"},  // inherited
        {"enum E { #[doc = \"d\"] #[error(transparent)] X }", kOneField, "#[doc = \"d\"] #[error(transparent)] X"},
        {"enum E { #[error(transparent)] X { #[source] a: A } }", "transparent variant can't contain #[source]",
         "#[source]"},
        {"enum E { #[error(transparent)] X = 1 }", kOneField, "#[error(transparent)] X = 1"},
    });
}

// A format is missing only if another variant has one and the enum itself has none. In the last
// row A lacks a format and also repeats #[from]; the duplicate is reported, so a variant's own
// rules run before its missing-format check.
TEST(Validation, MissingVariantFormat) {
    expect_refusals({
        {"enum E { #[error(\"a\")] A, B }", kMissing, "B"},
        {"enum E { #[error(fmt = f)] A, B(#[source] X) }", kMissing, "B(#[source] X)"},
        {"enum E { #[error(\"a\")] A, #[doc = \"b\"] B { b: u8 } }", kMissing, "#[doc = \"b\"] B { b: u8 }"},
        // A variant's own rules and its missing-format check both run before the next variant.
        {"enum E { #[error(\"a\")] A, B, C(#[from] X, #[from] Y) }", kMissing, "B"},
        {"enum E { #[error(\"a\")] A(#[from] X, #[from] Y), B }", "duplicate #[from] attribute", "#[from]", 1},
        {"enum E { A(#[from] X, #[from] Y), #[error(\"b\")] B }", "duplicate #[from] attribute", "#[from]", 1},
    });
}

// Duplicates underline the second attribute, hence occurrence 1. Beside a #[from] field only one
// backtrace field is allowed, marked by attribute or recognised by its type. With a: A, b:
// Backtrace, c: Backtrace, b takes that place and c is extra; if a is itself marked #[backtrace],
// b is already extra.
TEST(Validation, FieldLists) {
    expect_refusals({
        {"struct S { #[from] a: A, #[from] b: B }", "duplicate #[from] attribute", "#[from]", 1},
        {"struct S(#[source] A, #[source] B);", "duplicate #[source] attribute", "#[source]", 1},
        {"struct S(#[backtrace] A, #[backtrace] B);", "duplicate #[backtrace] attribute", "#[backtrace]", 1},
        {"struct S(#[error(transparent)] A);", kFieldTransparent, "#[error(transparent)]"},
        {"struct S { #[from] a: A, #[source] b: B }", kFromNotSource, "#[from]"},
        {"struct S { #[source] a: A, #[from] b: B }", kFromNotSource, "#[from]"},
        {"struct S { #[from] a: A, b: B }", kFromFields, "#[from]", 0, "b: B"},
        {"struct S { #[from] a: A, #[backtrace] b: Backtrace, d: D }", kFromFields, "#[from]", 0, "d: D"},
        {"struct S { #[from] #[backtrace] a: A, b: B }", kFromFields, "#[from]", 0, "b: B"},
        {"struct S { #[from] #[backtrace] a: A, b: Backtrace }", kFromFields, "#[from]", 0, "b: Backtrace"},
        {"struct S { #[from] a: A, b: Backtrace, c: Backtrace }", kFromFields, "#[from]", 0, "c: Backtrace"},
        {"enum E { A(#[from] X, #[backtrace] Bt, u8) }", kFromFields, "#[from]", 0, "u8"},
        {"struct S { #[source] a: Box<Inner<'a>> }", kLifetime, "Box<Inner<'a>>"},
        {"struct S { #[from] a: &'a Inner }", kLifetime, "&'a Inner"},
        {"struct S { #[from] b: Cow<'_, str> }", kLifetime, "Cow<'_, str>"},
        {"struct S { source: A, #[from] b: B }", kFromFields, "#[from]", 0,
         "source: A"},  // a source by name does not conflict with `#[from]`
        {"struct S(#[source] #[from] Vec<Option<&'a u8>>);", kLifetime, "Vec<Option<&'a u8>>"},
        {"struct S(#[error(\"x\")] A);", kFieldDisplay, "#[error(\"x\")]"},
        {"struct S(#[error(fmt = f)] A);", kFieldDisplay, "#[error(fmt = f)]"},
        {"struct S(#[error(fmt = f)] #[error(\"x\")] A);", kFieldDisplay, "#[error(\"x\")]"},
        {"enum E { #[error(\"e\")] A { a: u8, #[error(\"x\")] b: u8 } }", kFieldDisplay, "#[error(\"x\")]"},
    });
}

// All but the last item break more than one rule, and the expected message shows which is checked
// first. In the last, one field is both source and #[from], and its lifetime must still be
// reported once.
TEST(Validation, FieldRulesInOrder) {
    expect_refusals({
        // Per field: from, source, backtrace, transparent; the walk stops at the first.
        {"struct S(#[from] A, #[backtrace] #[source] #[from] B);", "duplicate #[from] attribute", "#[from]", 1},
        {"struct S(#[source] #[backtrace] A, #[backtrace] #[source] B);", "duplicate #[source] attribute", "#[source]",
         1},
        {"struct S(#[from] A, #[error(transparent)] B, #[from] C);", kFieldTransparent, "#[error(transparent)]"},
        {"struct S(#[error(transparent)] #[from] #[error(\"x\")] A);", kFieldTransparent, "#[error(transparent)]"},
        // A walk error comes before the list rules of earlier fields.
        {"struct S { #[from] a: A, #[source] b: B, #[source] c: C }", "duplicate #[source] attribute", "#[source]", 1},
        // Conflicting from/source, then the field count, then lifetimes; the list
        // rules before the per-field format rule.
        {"struct S { #[from] a: &'a A, #[source] b: &'b B, c: C }", kFromNotSource, "#[from]"},
        {"struct S { #[from] a: &'a A, c: C }", kFromFields, "#[from]", 0, "c: C"},
        {"struct S { #[from] #[error(\"x\")] a: &'a A }", kLifetime, "&'a A"},
        {"struct S { #[from] a: A, #[error(\"x\")] b: B }", kFromFields, "#[from]", 0, "#[error(\"x\")] b: B"},
        // The source is checked for lifetimes before the from field.
        {"struct S { #[source] #[from] a: &'a A }", kLifetime, "&'a A"},
    });
}

// Near misses of the refused items. A transparent variant alone does not oblige the others to have
// a format, a lone #[from] field may itself be a Backtrace, and extra fields are fine when the
// source is marked #[source] without #[from].
TEST(Validation, AcceptedItems) {
    const char* const items[] = {
        "struct S;",
        "#[error(\"x\")] struct S { source: &'a Inner }",  // a source by name only is not checked
        "#[error(transparent)] struct S(A);",
        "#[error(transparent)] struct S { #[from] a: A }",
        "#[error(transparent)] enum E { A(X), #[error(\"b\")] B, #[error(fmt = f)] C }",
        "enum E { A, B(X) }",  // no format anywhere: no display, nothing missing
        "enum E { #[error(transparent)] A(X), B(Y) }",
        "enum E {}",
        "#[error(\"e\")] enum E { A, B(#[source] X) }",
        "#[error(fmt = f)] enum E { A, B }",
        "enum E { #[error(transparent)] A(X), #[error(transparent)] B(Y) }",
        "struct S { #[from] a: A, b: Backtrace }",
        "struct S { #[from] a: A, #[backtrace] b: Bt }",
        "struct S { #[from] #[backtrace] a: A }",
        "struct S { #[from] a: Backtrace }",
        "struct S { #[from] #[source] a: A, b: std::backtrace::Backtrace }",
        "struct S { #[source] a: &'static Inner, #[backtrace] b: Backtrace, c: u8 }",
        "struct S { #[source] a: &Inner }",
        "struct S { #[source] a: Box<dyn Error + 'a> }",  // a trait object is not looked at
        "struct S { #[source] a: Box<Inner<'static>> }",
        "struct S { #[source] a: Wrap<'static, [&'a u8]> }",  // a slice is not looked at
        "struct S { #[source] a: <X<'a> as Tr>::Out }",       // nor a qualified self
        "struct S { #[source] a: a<'a>::B }",                 // nor a leading segment
        "struct S { #[source] a: F<N = X<'a>> }",             // nor a binding
    };
    for (const char* item : items) {
        SCOPED_TRACE(item);
        Checked v(item);
        // The streamed part is evaluated only when the expectation fails, so error() is not
        // touched for an accepted item.
        EXPECT_TRUE(v.status->ok()) << v.status->error().messages()[0].text;
    }
}

// Calls the predicate directly, without the rules around it. Named lifetimes and '_ count; 'static
// and a reference with no written lifetime do not. The search goes down through the generic
// arguments of a path's last segment, so Vec<Vec<Vec<&'a u8>>> is found three levels deep, but it
// does not enter tuples, arrays, pointers or function types.
TEST(Validation, NonStaticLifetimes) {
    struct Case {
        const char* ty;
        bool non_static;
    };
    const Case cases[] = {
        {"Inner", false},
        {"Inner<'a>", true},
        {"Inner<'_>", true},
        {"Inner<'static>", false},
        {"Box<Inner<'a>>", true},
        {"Vec<Vec<Vec<&'a u8>>>", true},
        {"Vec<&u8>", false},
        {"&'a Inner", true},
        {"&'a mut Inner", true},
        {"&'static Inner<'a>", false},  // the referenced type is not looked at
        {"&Inner<'a>", false},
        {"Box<dyn Error + 'a>", false},
        {"(Inner<'a>,)", false},
        {"[Inner<'a>; 1]", false},
        {"*const Inner<'a>", false},
        {"fn(&'a u8)", false},
        {"Fn(&'a u8)", false},  // a parenthesised list
        {"a<'a>::B", false},
        {"Arr<Inner<'a>, 3>", true},
        {"\u00ab&'a Inner\u00bb", true},  // `$t:ty` fragments
        {"Box<\u00abInner<'a>\u00bb>", true},
        {"\u00ab&'static Inner\u00bb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        // The field has no attribute and is not called source, so validation does not look at its
        // lifetimes. The status is ignored here; only the parsed type is used.
        Checked v(std::string("struct S { f: ") + c.ty + " }");
        EXPECT_EQ(contains_non_static_lifetime(*v.cx, v.input->strukt->fields[0].ty), c.non_static);
    }
}

}  // namespace
}  // namespace qv
