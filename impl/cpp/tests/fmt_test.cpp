#include <gtest/gtest.h>

#include <memory>

#include "derive/format_args.hpp"
#include "derive/generics.hpp"
#include "derive/model.hpp"
#include "derive/shorthand.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

// ---- Explicit named arguments -----------------------------------------------

struct ArgsCase {
    const char* args;   // the tokens after the format string
    const char* names;  // explicit names, space-separated, in set order
    const char* first;  // first positional argument, or nullptr when absent
};

const ArgsCase kArgs[] = {
    {"", "", nullptr},
    {", a, b", "", "a"},
    {", x = 1, y", "x", "y"},
    {", r#type = 1, self = 2", "self type", nullptr},  // keywords are names too, compared without `r#`
    {", x == y", "", "x == y"},
    {", a + b, c = d", "c", "a + b"},
    {", x = 1,", "x", nullptr},
    {", |a, b| a + b, n = 1", "n", "|a, b| a + b"},  // commas of a closure are not separators
    {", f(x = 1)", "", "f(x = 1)"},                  // `x = 1` is inside a group
    {", n = if a { 1 } else { 2 }, m = 3", "m n", nullptr},
    // A value that is no expression: the token-level reading keeps the names
    // and never reports a positional argument.
    {", a b", "", nullptr},
    {", a b, n = 1, f(m = 2)", "n", nullptr},
    {" a, n = 1", "n", nullptr},  // no leading comma
};

std::string names_of(const FmtArguments& a) {
    std::string out;
    for (const IdentUnraw& n : a.explicit_names) {
        if (!out.empty()) out += ' ';
        out += n.to_string();
    }
    return out;
}

TEST(ExplicitNamedArgs, NamesAndFirstPositional) {
    for (const ArgsCase& c : kArgs) {
        TokenStream ts = lex_fixed(c.args);
        Cursor cur(ts);
        FmtArguments a = explicit_named_args(cur);
        EXPECT_TRUE(cur.eof()) << c.args;
        EXPECT_EQ(names_of(a), c.names) << c.args;
        if (c.first) {
            ASSERT_TRUE(a.first_positional) << c.args;
            EXPECT_EQ(test::norm(*a.first_positional), test::norm(c.first)) << c.args;
        } else {
            EXPECT_FALSE(a.first_positional) << c.args;
        }
    }
}

// A positional argument that came through a macro as an invisible group keeps
// its own tokens, whether the group is the whole value or only a part of it.
TEST(ExplicitNamedArgs, FirstPositionalThroughInvisibleGroups) {
    auto grouped = [](const char* inner, const char* after) {
        TokenStream ts = lex_fixed(",");
        ts.open(Delim::None, Span::call_site());
        ts.append(lex_fixed(inner));
        ts.close();
        ts.append(lex_fixed(after));
        return ts;
    };
    struct Case {
        TokenStream ts;
        const char* first;
    } cases[] = {{grouped("a + b", ", c"), "a + b"}, {grouped("a", " + b, c"), "a + b"}};
    for (Case& c : cases) {
        Cursor cur(c.ts);
        FmtArguments a = explicit_named_args(cur);
        ASSERT_TRUE(a.first_positional) << c.ts.to_string();
        EXPECT_EQ(test::norm(*a.first_positional), test::norm(c.first));
    }
}

// ---- Shorthand expansion --------------------------------------------------

// One item whose struct, or first variant, carries a format attribute.
struct Fixture {
    test::Source src;
    syntax::DeriveInput item;
    NoJoinHost host;
    Vec<Field> fields;
    ContainerKind container = ContainerKind::Struct;
    Display display;

    explicit Fixture(const std::string& text) : src(test::lex_source(text)) {
        Result<syntax::DeriveInput> parsed = syntax::parse_derive_input(src.tokens);
        if (!parsed) throw std::logic_error("fixture does not parse: " + text);
        item = std::move(parsed).value();
        Context cx{item, host};
        ParamsInScope scope(cx, item.generics);
        const Vec<syntax::Attribute>* attrs = &item.attrs;
        const syntax::Fields* body = &item.fields;
        container = container_from_struct(item.fields);
        if (item.kind == syntax::DataKind::Enum) {
            attrs = &item.variants[0].attrs;
            body = &item.variants[0].fields;
            container = container_from_variant(item.variants[0]);
        }
        if (!Field::multiple_from_parser(cx, body->list, scope, fields))
            throw std::logic_error("fixture fields fail: " + text);

        Result<Attrs> read = get(cx, *attrs);
        if (!read || !read.value().display) throw std::logic_error("fixture has no format attribute: " + text);
        display = *read.value().display;
    }

    Status expand() { return expand_shorthand(Context{item, host}, display, fields, container); }
};

const char* const kTraitNames[] = {"Debug",   "Display", "Octal",    "LowerHex", "UpperHex",
                                   "Pointer", "Binary",  "LowerExp", "UpperExp"};

// Each binding as `local = value`, the value spelled as the display body
// writes it.
std::string bindings_of(const Display& d) {
    std::string out;
    for (const FieldBinding& b : d.bindings) {
        std::string value = b.field.to_string();
        if (b.kind == BindingKind::AsDisplay) value += " . as_display ( )";
        if (b.kind == BindingKind::Pointer) value = ":: quarvel :: __private21 :: Var ( " + value + " )";
        out += (out.empty() ? "" : "; ") + b.local.to_string() + " = " + value;
    }
    return out;
}

std::string bounds_of(const Display& d) {
    std::string out;
    for (const auto& [pos, trait] : d.field_bounds)
        out += (out.empty() ? "" : ", ") + std::to_string(pos) + " " + kTraitNames[static_cast<int>(trait)];
    return out;
}

std::string flags_of(const Display& d) {
    std::string out;
    if (d.needs_write_macro) out += " write";
    if (d.uses_as_display) out += " as_display";
    if (d.recursive_self_display) out += " self";
    return out.empty() ? out : out.substr(1);
}

struct ShorthandCase {
    const char* item;
    const char* format;    // the format literal afterwards, as token text
    const char* bindings;  // `local = value; ...` in binding order, compared token by token
    const char* bounds;    // `position Trait, ...` in set order
    const char* flags;     // which of write, as_display, self are set
};

const ShorthandCase kShorthand[] = {
    // Fields by name and by position, with the trait their format spec selects.
    {R"(#[error("{code:?} at {path}")] struct S { code: u32, path: P })", R"("{__field_code:?} at {__display_path}")",
     "__field_code = code; __display_path = path.as_display()", "0 Debug, 1 Display", "write as_display"},
    {R"(#[error("{0}")] struct S(u8);)", R"("{__display0}")", "__display0 = _0.as_display()", "0 Display",
     "write as_display"},
    {R"(#[error("{1:?} {0:#x}")] struct S(u8, u8);)", R"("{__field1:?} {__field0:#x}")", "__field1 = _1; __field0 = _0",
     "0 LowerHex, 1 Debug", "write"},
    {R"(#[error("{ptr:p}")] struct S { ptr: *const u8 })", R"("{__pointer_ptr:p}")",
     "__pointer_ptr = ::quarvel::__private21::Var(ptr)", "0 Pointer", "write"},
    {R"(#[error("{a:o}{a:X}{a:b}{a:e}{a:E}")] struct S { a: u8 })",
     R"("{__field_a:o}{__field_a:X}{__field_a:b}{__field_a:e}{__field_a:E}")", "__field_a = a",
     "0 Octal, 0 UpperHex, 0 Binary, 0 LowerExp, 0 UpperExp", "write"},
    {R"(#[error("{code:>8}")] struct S { code: u8 })", R"("{__field_code:>8}")", "__field_code = code", "0 Display",
     "write"},
    // Repeated placeholders share the binding made at their first use.
    {R"(#[error("{code} and {code}")] struct S { code: u8 })", R"("{__display_code} and {__display_code}")",
     "__display_code = code.as_display()", "0 Display", "write as_display"},
    {R"(#[error("{code} {code:?}")] struct S { code: u8 })", R"("{__display_code} {__field_code:?}")",
     "__display_code = code.as_display(); __field_code = code", "0 Debug, 0 Display", "write as_display"},
    // Explicit arguments take the name; locals step aside from them.
    {R"(#[error("{code}", code = 1)] struct S { code: u8 })", R"("{code}")", "", "", "write"},
    {R"(#[error("{code}", __display_code = 1)] struct S { code: u8 })", R"("{___display_code}")",
     "___display_code = code.as_display()", "0 Display", "write as_display"},
    {R"(#[error("{type}", r#type = 1)] struct S { r#type: u8 })", R"("{type}")", "", "", "write"},
    // Long field lists are searched through an index.
    {R"(#[error("{j} {a:?} {e} {j:x} {zz}")] struct S { a: u8, b: u8, c: u8, d: u8, e: u8, f: u8, g: u8, h: u8, i: u8, j: u8 })",
     R"("{__display_j} {__field_a:?} {__display_e} {__field_j:x} {zz}")",
     "__display_j = j.as_display(); __field_a = a; __display_e = e.as_display(); __field_j = j",
     "0 Debug, 4 Display, 9 Display, 9 LowerHex", "write as_display"},
    {R"(#[error("{9:?} {0}")] struct S(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8);)", R"("{__field9:?} {__display0}")",
     "__field9 = _9; __display0 = _0.as_display()", "0 Display, 9 Debug", "write as_display"},
    // Placeholders are read as Rust reads identifiers, Unicode included.
    {R"(#[error("{größe} {gr}")] struct S { gr: u8, größe: u8 })", R"("{__display_größe} {__display_gr}")",
     "__display_größe = größe.as_display(); __display_gr = gr.as_display()", "0 Display, 1 Display",
     "write as_display"},
    {R"(#[error("{поле:?}{x·y}")] struct S { поле: u8, x·y: u8 })", R"("{__field_поле:?}{__display_x·y}")",
     "__field_поле = поле; __display_x·y = x·y.as_display()", "0 Debug, 1 Display", "write as_display"},
    {R"(#[error("{·x} {١}")] struct S { x: u8 })", R"("{·x} {١}")", "", "", "write"},  // no identifier starts so
    {R"(#[error("{_x}")] struct S { _x: u8 })", R"("{__display__x}")", "__display__x = _x.as_display()", "0 Display",
     "write as_display"},
    // Fields spelled like generated locals push every local's name further.
    {R"(#[error("{a} {__display_a:?}")] struct S { a: u8, __display_a: u8 })",
     R"("{___display_a} {___field___display_a:?}")",
     "___display_a = a.as_display(); ___field___display_a = __display_a", "0 Display, 1 Debug", "write as_display"},
    {R"(#[error("{a:p}")] struct S { a: *const u8, ____pointers: u8 })", R"("{_____pointer_a:p}")",
     "_____pointer_a = ::quarvel::__private21::Var(a)", "0 Pointer", "write"},
    // Positional numbers with positional arguments but no positional field.
    {R"(#[error("{0}", x)] struct S { a: u8 })", R"("{0}")", "", "", "write as_display"},
    {R"(#[error("{} {0}", x)] struct S;)", R"("{} {0}")", "", "", "write as_display"},
    {R"(#[error("{007}")] struct S { a: u8 })", R"("{7}")", "", "", "write as_display"},
    // `self`, raw fields and placeholders that name no field.
    {R"(#[error("{self}")] struct S;)", R"("{self}")", "", "", "write as_display self"},
    {R"(#[error("{self:?}")] struct S;)", R"("{self:?}")", "", "", "write"},
    {R"(#[error("{type}")] struct S { r#type: u8 })", R"("{__display_type}")", "__display_type = r#type.as_display()",
     "0 Display", "write as_display"},
    {R"(#[error("{r#type}")] struct S { r#type: u8 })", R"("{r#type}")", "", "", "write"},
    // The compiler rejects `{r#x}`; it reaches it as written, binding neither
    // `x` nor a field `r`.
    {R"(#[error("{r#code:?} {code}")] struct S { r: u8, code: u8 })", R"("{r#code:?} {__display_code}")",
     "__display_code = code.as_display()", "1 Display", "write as_display"},
    {R"(#[error("{_} {} {:?} {{code}}")] struct S { code: u8 })", R"("{_} {} {:?} {{code}}")", "", "", "write"},
    {R"(#[error("{missing}")] struct S { code: u8 })", R"("{missing}")", "", "", "write as_display"},
    {R"(#[error("{code}}}")] struct S { code: u8 })", R"("{__display_code}}}")", "__display_code = code.as_display()",
     "0 Display", "write as_display"},
    {R"(#[error("a}b")] struct S;)", R"("a}b")", "", "", "write"},
    // Plain text is rebuilt as an ordinary literal; escapes survive.
    {R"(#[error("disk full")] struct S;)", R"("disk full")", "", "", ""},
    {R"(#[error(r"tab\t{code}")] struct S { code: u8 })", R"("tab\\t{__display_code}")",
     "__display_code = code.as_display()", "0 Display", "write as_display"},
    // Malformed strings stop the expansion and keep the user's literal,
    // dropping what earlier placeholders produced.
    {R"(#[error("value {")] struct S;)", R"("value {")", "", "", "write"},
    {R"(#[error("{code} {")] struct S { code: u8 })", R"("{code} {")", "", "", "write"},
    {R"(#[error("{code")] struct S { code: u8 })", R"("{code")", "", "", "write"},
    {R"(#[error("{4294967296}")] struct S(u8);)", R"("{4294967296}")", "", "", "write"},
    {R"(#[error("{4294967295}")] struct S(u8);)", R"("{4294967295}")", "", "", "write as_display"},
    // Variants expand against their own fields.
    {R"(enum E { #[error("{0} {x}")] V(u8) })", R"("{__display0} {x}")", "__display0 = _0.as_display()", "0 Display",
     "write as_display"},
};

TEST(ExpandShorthand, RewritesPlaceholdersIntoBindings) {
    for (const ShorthandCase& c : kShorthand) {
        Fixture f(c.item);
        ASSERT_TRUE(f.expand().ok()) << c.item;
        EXPECT_EQ(f.display.format_text, c.format) << c.item;
        EXPECT_EQ(test::norm(bindings_of(f.display)), test::norm(c.bindings)) << c.item;
        EXPECT_EQ(bounds_of(f.display), c.bounds) << c.item;
        EXPECT_EQ(flags_of(f.display), c.flags) << c.item;
    }
}

// Placeholders and field names match in NFC, as the compiler compares
// identifiers, whichever of them is written decomposed.
TEST(ExpandShorthand, PlaceholdersMatchFieldsInNfc) {
    const std::string composed = "gr\u00f6\u00dfe", decomposed = "gro\u0308\u00dfe";
    const std::string indexed = "a: u8, b: u8, c: u8, d: u8, e: u8, f: u8, g: u8, h: u8, ";  // the long-list index
    const struct Case {
        std::string placeholder, fields;
        const char* bounds;
    } cases[] = {
        {composed, decomposed + ": u8", "0 Display"},
        {decomposed, composed + ": u8", "0 Display"},
        {composed, indexed + decomposed + ": u8", "8 Display"},
        {decomposed, indexed + composed + ": u8", "8 Display"},
    };
    for (const Case& c : cases) {
        std::string item = "#[error(\"{" + c.placeholder + "}\")] struct S { " + c.fields + " }";
        Fixture f(item);
        ASSERT_TRUE(f.expand().ok()) << item;
        EXPECT_EQ(std::string(f.display.format_text), "\"{__display_" + composed + "}\"") << item;
        EXPECT_EQ(bounds_of(f.display), c.bounds) << item;
    }
}

// The recursion guard of `{self}` is a function named like no field, so a
// field never hides it from its own body.
TEST(ExpandShorthand, RecursionGuardNamedLikeNoField) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(#[error("{self} {a}")] struct S { a: u8, fmt: u8 })", "_fmt"},
        {R"(#[error("{self} {_fmt}")] struct S { _fmt: u8 })", "__fmt"},
        {R"(enum E { #[error("{self}")] V { ___fmt_x: u8 } })", "____fmt"},
    };
    for (const auto& [item, guard] : cases) {
        Fixture f(item);
        ASSERT_TRUE(f.expand().ok()) << item;
        EXPECT_TRUE(f.display.recursive_self_display) << item;
        EXPECT_EQ(f.display.recursion_guard, guard) << item;
    }
}

// Locals sit at the format string; the field's binding is there too but
// resolves like the field's own name.
TEST(ExpandShorthand, BindingSpans) {
    Fixture f(R"(#[error("{code} {ptr:p} {0:?}")] struct S { code: u8, ptr: *const u8 })");
    Span lit = f.display.format_span;
    ASSERT_TRUE(f.expand().ok());
    EXPECT_EQ(f.display.format_span, lit);
    ASSERT_EQ(f.display.bindings.size(), 2u);  // `{0}` names no field of a struct with named fields

    const FieldBinding& display = f.display.bindings[0];
    EXPECT_EQ(display.local.span, lit);
    EXPECT_EQ(display.field.to_string(), "code");
    EXPECT_EQ(display.kind, BindingKind::AsDisplay);
    EXPECT_EQ(f.src.at(display.field.span), "1:9");
    EXPECT_EQ(f.src.at_res(display.field.span), "1:45");  // the field `code`

    const FieldBinding& pointer = f.display.bindings[1];
    EXPECT_EQ(pointer.local.span, lit);
    EXPECT_EQ(pointer.field.to_string(), "ptr");
    EXPECT_EQ(pointer.kind, BindingKind::Pointer);
    EXPECT_EQ(f.src.at(pointer.field.span), "1:9");
    EXPECT_EQ(f.src.at_res(pointer.field.span), "1:55");  // the field `ptr`
}

TEST(ExpandShorthand, TupleFieldValueResolvesAtCallSite) {
    Fixture f(R"(#[error("{1:?}")] struct S(u8, u8);)");
    ASSERT_TRUE(f.expand().ok());
    ASSERT_EQ(f.display.bindings.size(), 1u);
    Span v = f.display.bindings[0].field.span;
    EXPECT_EQ(f.src.at(v), "1:9");
    EXPECT_EQ(f.src.at_res(v), "call");  // like the member of a tuple field
}

// A keyword field keeps its raw form in the value but the local is plain.
TEST(ExpandShorthand, RawFieldValueIsRawAtTheFormatString) {
    Fixture f(R"(#[error("{type:?}")] struct S { r#type: u8 })");
    ASSERT_TRUE(f.expand().ok());
    ASSERT_EQ(f.display.bindings.size(), 1u);
    const FieldBinding& b = f.display.bindings[0];
    EXPECT_FALSE(b.local.raw);
    EXPECT_TRUE(b.field.raw);
    EXPECT_EQ(f.src.at(b.field.span), "1:9");
    EXPECT_EQ(f.src.at_res(b.field.span), "1:33");
}

// A format string that names an unknown trait stays as written; the fields
// it names are recorded for stand-in arguments instead of bindings.
TEST(ExpandShorthand, UnknownTraitRecordsStandIns) {
    struct Case {
        const char* item;
        uint32_t positionals;
        const char* names;  // in first-use order, at the format string
    };
    const Case cases[] = {
        {R"(#[error("{1:Q} {0}")] struct S(u8, u8, u8);)", 2, ""},
        {R"(#[error("{b:Q} {a} {b} {missing}", n = 1)] struct S { a: u8, b: u8 })", 0, "b a"},
        {R"(#[error("{type:Q}")] struct S { r#type: u8 })", 0, "r#type"},
        {R"(#[error("{r#a:Q} {a}")] struct S { a: u8 })", 0, "a"},  // a raw placeholder names no field
    };
    for (const Case& c : cases) {
        Fixture f(c.item);
        std::string before = f.display.format_text;
        ASSERT_TRUE(f.expand().ok()) << c.item;
        EXPECT_EQ(f.display.format_text, before) << c.item;
        EXPECT_TRUE(f.display.bindings.empty()) << c.item;
        EXPECT_TRUE(f.display.field_bounds.empty()) << c.item;
        EXPECT_EQ(f.display.stand_in_positionals, c.positionals) << c.item;
        std::string names;
        for (const Ident& n : f.display.stand_in_names) {
            if (!names.empty()) names += ' ';
            names += n.to_string();
            EXPECT_EQ(n.span, f.display.format_span) << c.item;
        }
        EXPECT_EQ(names, c.names) << c.item;
    }
}

struct AmbiguityCase {
    const char* item;
    const char* message;
    const char* start;  // line:col of the first token of the first positional argument
    const char* end;    // line:col of its last token tree
};

const AmbiguityCase kAmbiguous[] = {
    {R"(#[error("{0}", x)] struct S(u8);)", "tuple struct", "1:16", "1:16"},
    {R"(enum E { #[error("{} {1}", a + b, c)] V(u8, u8) })", "tuple variant", "1:28", "1:32"},
    {R"(enum E { #[error("{0}", n = 1, f(x = 1))] V(u8) })", "tuple variant", "1:32", "1:33"},
    // Raised before the number is examined: even one too large for an index.
    {R"(#[error("{99999999999}", x)] struct S(u8);)", "tuple struct", "1:26", "1:26"},
};

TEST(ExpandShorthand, AmbiguousPositionalReference) {
    for (const AmbiguityCase& c : kAmbiguous) {
        Fixture f(c.item);
        std::string before = f.display.format_text;
        Status st = f.expand();
        ASSERT_FALSE(st.ok()) << c.item;
        const Message& m = st.error().messages().front();
        EXPECT_EQ(m.text, "ambiguous reference to positional arguments by number in a " + std::string(c.message) +
                              "; change this to a named argument");
        EXPECT_EQ(f.src.at(m.start), c.start) << c.item;
        EXPECT_EQ(f.src.at(m.end), c.end) << c.item;
        EXPECT_EQ(f.display.format_text, before);
        EXPECT_TRUE(f.display.bindings.empty());
    }
}

// Named arguments alone leave numbers to the positional fields.
TEST(ExpandShorthand, NumbersAreAmbiguousOnlyWithPositionalArguments) {
    Fixture named_arg(R"(#[error("{0}", n = 1)] struct S(u8);)");
    ASSERT_TRUE(named_arg.expand().ok());
    EXPECT_EQ(named_arg.display.format_text, R"("{__display0}")");
}

}  // namespace
}  // namespace qv
