#include <gtest/gtest.h>

#include <memory>

#include "derive/model/model.hpp"
#include "derive/model/scope.hpp"
#include "derive/pass/named_args.hpp"
#include "derive/pass/shorthand.hpp"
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
    DisplayAttr attr;    // as read
    FormatPlan display;  // as expand() plans it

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
        FieldList list;
        if (!FieldList::build(cx, body->list, scope, list)) throw std::logic_error("fixture fields fail: " + text);
        fields = std::move(list.fields);

        Result<Attrs> read = get(cx, *attrs);
        if (!read || !read.value().display) throw std::logic_error("fixture has no format attribute: " + text);
        attr = *read.value().display;
    }

    Status expand() { return plan_format(Context{item, host}, attr, fields, container, display); }
};

// Each local of a field's name as `let local = value`, each binding as
// `local = value`, then each field argument as `arg name =
// value` (`arg 0 = value` for a positional one); `display(x)` stands for the
// adapter call, `*x` for the field itself.
std::string bindings_of(const FormatPlan& d) {
    std::string out;
    auto value_of = [&d](BindingKind kind, const Ident& field) {
        if (d.form == Form::UnknownTrait) return std::string("& 0u8");
        std::string v = field.to_string();
        switch (kind) {
            case BindingKind::AsDisplay: return "display ( " + v + " )";
            case BindingKind::Pointer: return ":: quarvel :: __private21 :: PointerArg ( " + v + " )";
            case BindingKind::Value: return "* " + v;
            case BindingKind::Reference: return v;
        }
        return v;
    };
    for (const FieldBinding& b : d.aliases)
        out += (out.empty() ? "" : "; ") + std::string("let ") + std::string(b.local.to_string()) + " = " +
               value_of(b.kind, b.field);
    for (const FieldBinding& b : d.bindings)
        out += (out.empty() ? "" : "; ") + b.local.to_string() + " = " + value_of(b.kind, b.field);
    size_t position = 0;
    for (const FieldArg& a : d.field_args) {
        std::string name = a.name ? a.name->to_string() : std::to_string(position++);
        out += (out.empty() ? "arg " : "; arg ") + name + " = " + value_of(a.kind, a.field);
    }
    return out;
}

std::string bounds_of(const FormatPlan& d) {
    std::string out;
    for (const auto& [pos, trait] : d.field_bounds)
        out += (out.empty() ? "" : ", ") + std::to_string(pos.index()) + " " + info(trait).name;
    return out;
}

std::string flags_of(const FormatPlan& d) {
    std::string out;
    if (d.form != Form::Text) out += " write";
    if (d.uses_as_display()) out += " as_display";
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
    // Fields by name and by position, with the trait their format spec
    // selects: the string stays as written, the fields become arguments.
    {R"(#[error("{code:?} at {path}")] struct S { code: u32, path: P })", R"("{code:?} at {path}")",
     "arg code = *__self_code; arg path = display(__self_path)", "0 Debug, 1 Display", "write as_display"},
    {R"(#[error("{0}")] struct S(u8);)", R"("{0}")", "arg 0 = _0", "0 Display", "write"},
    {R"(#[error("{1:?} {0:#x}")] struct S(u8, u8);)", R"("{1:?} {0:#x}")", "arg 0 = *_0; arg 1 = _1",
     "0 LowerHex, 1 Debug", "write"},
    {R"(#[error("{ptr:p}")] struct S { ptr: *const u8 })", R"("{ptr:p}")", "arg ptr = *__self_ptr", "0 Pointer",
     "write"},
    {R"(#[error("{a:o}{a:X}{a:b}{a:e}{a:E}")] struct S { a: u8 })", R"("{a:o}{a:X}{a:b}{a:e}{a:E}")",
     "arg a = __self_a", "0 Octal, 0 UpperHex, 0 Binary, 0 LowerExp, 0 UpperExp", "write"},
    {R"(#[error("{code:>8}")] struct S { code: u8 })", R"("{code:>8}")", "arg code = __self_code", "0 Display",
     "write"},
    {R"(#[error("{code:?} {code:p}")] struct S { code: &u8 })", R"("{code:?} {code:p}")", "arg code = *__self_code",
     "0 Debug, 0 Pointer", "write"},
    // A fill character may be a brace; the trait is read after it.
    {R"(#[error("{0:}>12?}")] struct S(u8);)", R"("{0:}>12?}")", "arg 0 = _0", "0 Debug", "write"},
    {R"(#[error("{a:{^3x} {b:}<2}")] struct S { a: u8, b: u8 })", R"("{a:{^3x} {b:}<2}")",
     "arg a = *__self_a; arg b = __self_b", "0 LowerHex, 1 Display", "write"},
    // Standard types that show with `Display` and are no path need no adapter.
    {R"(#[error("{a} {b} {c} {d} {e} {f}")] struct S<T> { a: &'a str, b: String, c: &&char, d: T, e: std::string::String, f: u8<X> })",
     R"("{a} {b} {c} {d} {e} {f}")",
     "arg a = *__self_a; arg b = *__self_b; arg c = *__self_c; arg d = display(__self_d); arg e = display(__self_e); "
     "arg f = display(__self_f)",
     "0 Display, 1 Display, 2 Display, 3 Display, 4 Display, 5 Display", "write as_display"},
    // Repeated placeholders share one argument.
    {R"(#[error("{code} and {code}")] struct S { code: u8 })", R"("{code} and {code}")", "arg code = __self_code",
     "0 Display", "write"},
    // One argument serves a field shown through `{}` and another trait: the
    // adapter's view formats as the field.
    {R"(#[error("{code} {code:?}")] struct S { code: u8 })", R"("{code} {code:?}")", "arg code = __self_code",
     "0 Debug, 0 Display", "write"},
    {R"(#[error("{c} {c:?} {n}")] struct S { c: Co, n: u8 })", R"("{c} {c:?} {n}")",
     "arg c = display(__self_c); arg n = __self_n", "0 Debug, 0 Display, 1 Display", "write as_display"},
    // Counts naming fields take the fields as arguments, by value; `.*`
    // takes the user's positional argument.
    {R"(#[error("{a:w$}")] struct S { a: u8, w: usize })", R"("{a:w$}")", "arg a = *__self_a; arg w = *__self_w",
     "0 Display", "write"},
    {R"(#[error("[{x:>w$}] [{v:.prec$}] [{:>0$}]", 3)] struct S { x: u8, w: usize, v: f64, prec: usize })",
     R"("[{x:>w$}] [{v:.prec$}] [{:>0$}]")",
     "arg x = *__self_x; arg w = *__self_w; arg v = *__self_v; arg prec = *__self_prec", "0 Display, 2 Display",
     "write"},
    {R"(#[error("[{0:>1$}] [{1:x<+#01$.1$}]")] struct S(&'static str, usize);)", R"("[{0:>1$}] [{1:x<+#01$.1$}]")",
     "arg 0 = *_0; arg 1 = *_1", "0 Display, 1 Display", "write"},
    {R"(#[error("{a:.*}", 2)] struct S { a: f32 })", R"("{a:.*}")", "arg a = __self_a", "0 Display", "write"},
    // An index past the fields stays, for the compiler to report at it.
    {R"(#[error("bad {0} and {1}")] struct S(String);)", R"("bad {0} and {1}")", "arg 0 = _0", "0 Display", "write"},
    // Where the string cannot stay, the placeholders become locals bound to
    // the fields: positional fields with a gap, or beside `{}` that would
    // take them, ...
    {R"(#[error("{1}")] struct S(u8, u8);)", R"("{__display1}")", "__display1 = _1", "1 Display", "write"},
    {R"(#[error("{} {0}")] struct S(u8);)", R"("{} {__display0}")", "__display0 = _0", "0 Display", "write"},
    // ... one field through the adapter and as a pointer or a count, ...
    {R"(#[error("{c} {c:p}")] struct S { c: Co })", R"("{__display_c} {__pointer_c:p}")",
     "__display_c = display(__self_c); __pointer_c = ::quarvel::__private21::PointerArg(__self_c)",
     "0 Display, 0 Pointer", "write as_display"},
    {R"(#[error("{c} {x:c$}")] struct S { c: Co, x: u8 })", R"("{__display_c} {__field_x:__count_c$}")",
     "__display_c = display(__self_c); __field_x = __self_x; __count_c = *__self_c", "0 Display, 1 Display",
     "write as_display"},
    // ... and a field whose name is a keyword: `{type}` or `{r#type}`.
    {R"(#[error("{type}")] struct S { r#type: u8 })", R"("{__display_type}")", "__display_type = __self_type",
     "0 Display", "write"},
    {R"(#[error("{r#type:?}")] struct S { r#type: u8 })", R"("{__field_type:?}")", "__field_type = __self_type",
     "0 Debug", "write"},
    {R"(#[error("{r#code:?} {code}")] struct S { r: u8, code: u8 })", R"("{__field_code:?} {__display_code}")",
     "__field_code = __self_code; __display_code = __self_code", "1 Debug, 1 Display", "write"},
    {R"(#[error("{ptr:p} {x}")] struct S { ptr: *const u8, r#x: u8 })", R"("{__pointer_ptr:p} {__display_x}")",
     "__pointer_ptr = ::quarvel::__private21::PointerArg(__self_ptr); __display_x = __self_x", "0 Pointer, 1 Display",
     "write"},
    // A raw placeholder that names no field reaches the compiler as written.
    {R"(#[error("{r#nope} {type}")] struct S { r#type: u8 })", R"("{r#nope} {__display_type}")",
     "let r#type = __self_type; __display_type = __self_type", "0 Display", "write"},
    // Explicit arguments take the name; locals step aside from them.
    {R"(#[error("{code}", code = 1)] struct S { code: u8 })", R"("{code}")", "", "", "write"},
    {R"(#[error("{code}", __display_code = 1)] struct S { code: u8 })", R"("{code}")", "arg code = __self_code",
     "0 Display", "write"},
    {R"(#[error("{code} {code:?} {type}", __display_code = 1)] struct S { code: u8, r#type: u8 })",
     R"("{___display_code} {__field_code:?} {__display_type}")",
     "___display_code = __self_code; __field_code = __self_code; __display_type = __self_type",
     "0 Debug, 0 Display, 1 Display", "write"},
    {R"(#[error("{type}", r#type = 1)] struct S { r#type: u8 })", R"("{type}")", "", "", "write"},
    // Long field lists are searched through an index.
    {R"(#[error("{j} {a:?} {e} {j:x} {zz}")] struct S { a: u8, b: u8, c: u8, d: u8, e: u8, f: u8, g: u8, h: u8, i: u8, j: u8 })",
     R"("{j} {a:?} {e} {j:x} {zz}")",
     "let a = __self_a; let b = __self_b; let c = __self_c; let d = __self_d; let e = __self_e; let f = __self_f; "
     "let g = __self_g; let h = __self_h; let i = __self_i; let j = __self_j; arg j = __self_j; arg a = *__self_a; "
     "arg e = *__self_e",
     "0 Debug, 4 Display, 9 Display, 9 LowerHex", "write"},
    {R"(#[error("{9:?} {0}")] struct S(u8, u8, u8, u8, u8, u8, u8, u8, u8, u8);)", R"("{__field9:?} {__display0}")",
     "__field9 = _9; __display0 = _0", "0 Display, 9 Debug", "write"},
    // Placeholders are read as Rust reads identifiers, Unicode included.
    {R"(#[error("{größe} {gr}")] struct S { gr: u8, größe: u8 })", R"("{größe} {gr}")",
     "arg größe = __self_größe; arg gr = *__self_gr", "0 Display, 1 Display", "write"},
    {R"(#[error("{поле:?}{x·y}")] struct S { поле: u8, x·y: u8 })", R"("{поле:?}{x·y}")",
     "arg поле = *__self_поле; arg x·y = __self_x·y", "0 Debug, 1 Display", "write"},
    {R"(#[error("{·x} {١}")] struct S { x: u8 })", R"("{·x} {١}")", "", "", "write"},  // no identifier starts so
    {R"(#[error("{_x}")] struct S { _x: u8 })", R"("{_x}")", "arg _x = __self__x", "0 Display", "write"},
    // Fields spelled like generated locals push every local's name further.
    {R"(#[error("{r#a} {a:?} {__display_a:?}")] struct S { a: u8, __display_a: u8 })",
     R"("{___display_a} {___field_a:?} {___field___display_a:?}")",
     "___display_a = __self_a; ___field_a = __self_a; ___field___display_a = __self___display_a",
     "0 Debug, 0 Display, 1 Debug", "write"},
    {R"(#[error("{a:p} {r#b} {b:?}")] struct S { a: *const u8, b: u8, ____pointers: u8 })",
     R"("{_____pointer_a:p} {_____display_b} {_____field_b:?}")",
     "_____pointer_a = ::quarvel::__private21::PointerArg(__self_a); _____display_b = __self_b; _____field_b = "
     "__self_b",
     "0 Pointer, 1 Debug, 1 Display", "write"},
    // Positional numbers with positional arguments but no positional field.
    {R"(#[error("{0}", x)] struct S { a: u8 })", R"("{0}")", "", "", "write"},
    {R"(#[error("{} {0}", x)] struct S;)", R"("{} {0}")", "", "", "write"},
    {R"(#[error("{007}")] struct S { a: u8 })", R"("{007}")", "", "", "write"},
    // Named arguments after a `{}` or a number the user's arguments do not
    // cover would be taken by position: the fields are locals the string
    // captures, and the compiler reports the missing argument.
    {R"(#[error("{007} {a} {a:?}")] struct S { a: u8 })", R"("{007} {a} {a:?}")", "let a = __self_a",
     "0 Debug, 0 Display", "write"},
    {R"(#[error("{0} {a}")] struct S { a: u8 })", R"("{0} {a}")", "let a = __self_a", "0 Display", "write"},
    {R"(#[error("expected {}, found {a:?}")] struct S { a: u8 })", R"("expected {}, found {a:?}")", "let a = __self_a",
     "0 Debug", "write"},
    {R"(#[error("{} {} {a} {c} {w} {x:w$}", 1)] struct S { a: u8, c: Co, w: usize, x: u8 })",
     R"("{} {} {a} {c} {w} {x:w$}")",
     "let a = __self_a; let c = display(__self_c); let w = *__self_w; let x = __self_x",
     "0 Display, 1 Display, 2 Display, 3 Display", "write as_display"},
    // ... unless a field is spelled like an item or shown as a pointer: the
    // string is rewritten.
    {R"(#[error("{} {A}")] struct S { A: u8 })", R"("{} {__display_A}")", "__display_A = __self_A", "0 Display",
     "write"},
    {R"(#[error("{} {p:p}")] struct S { p: Box<u8> })", R"("{} {__pointer_p:p}")",
     "__pointer_p = ::quarvel::__private21::PointerArg(__self_p)", "0 Pointer", "write"},
    // `self` and placeholders that name no field.
    {R"(#[error("{self}")] struct S;)", R"("{self}")", "", "", "write self"},
    {R"(#[error("{self:?}")] struct S;)", R"("{self:?}")", "", "", "write"},
    {R"(#[error("{_} {} {:?} {{code}}")] struct S { code: u8 })", R"("{_} {} {:?} {{code}}")", "", "", "write"},
    {R"(#[error("{missing}")] struct S { code: u8 })", R"("{missing}")", "let code = __self_code", "", "write"},
    {R"(#[error("{code}}}")] struct S { code: u8 })", R"("{code}}}")", "arg code = __self_code", "0 Display", "write"},
    {R"(#[error("a}b")] struct S;)", R"("a}b")", "", "", "write"},
    // Plain text stays; a rewritten string is an ordinary literal in which
    // escapes survive.
    {R"(#[error("disk full")] struct S;)", R"("disk full")", "", "", ""},
    {R"(#[error("disk full", n = 1)] struct S;)", R"("disk full")", "", "", "write"},  // arguments need the macro
    {R"(#[error(r"tab\t{code}")] struct S { code: u8 })", R"(r"tab\t{code}")", "arg code = __self_code", "0 Display",
     "write"},
    {R"(#[error(r"tab\t{r#code} {code:?}")] struct S { code: u8 })", R"("tab\\t{__display_code} {__field_code:?}")",
     "__display_code = __self_code; __field_code = __self_code", "0 Debug, 0 Display", "write"},
    // Malformed strings stop the expansion and keep the user's literal,
    // dropping what earlier placeholders produced.
    {R"(#[error("value {")] struct S;)", R"("value {")", "", "", "write"},
    {R"(#[error("{code} {code:?} {")] struct S { code: u8 })", R"("{code} {code:?} {")", "", "", "write"},
    {R"(#[error("{code")] struct S { code: u8 })", R"("{code")", "", "", "write"},
    {R"(#[error("{4294967296}")] struct S(u8);)", R"("{4294967296}")", "", "", "write"},
    {R"(#[error("{4294967295}")] struct S(u8);)", R"("{4294967295}")", "", "", "write"},
    // Variants expand against their own fields.
    {R"(enum E { #[error("{0} {x}")] V(u8) })", R"("{0} {x}")", "arg 0 = *_0", "0 Display", "write"},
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
    // A composed placeholder stays, naming the field's argument as it is
    // written; a decomposed one, which the compiler would not match with an
    // argument's normalized name, is rewritten.
    const struct Case {
        std::string placeholder, fields;
        const char* bounds;
        std::string format, bindings;
    } cases[] = {
        {composed, decomposed + ": u8", "0 Display", "{" + composed + "}", "arg " + composed + " = __self_" + composed},
        {decomposed, composed + ": u8", "0 Display", "{__display_" + composed + "}",
         "__display_" + composed + " = __self_" + composed},
        {composed, indexed + decomposed + ": u8", "8 Display", "{" + composed + "}",
         "arg " + composed + " = __self_" + composed},
        {decomposed, indexed + composed + ": u8", "8 Display", "{__display_" + composed + "}",
         "__display_" + composed + " = __self_" + composed},
    };
    for (const Case& c : cases) {
        std::string item = "#[error(\"{" + c.placeholder + "}\")] struct S { " + c.fields + " }";
        Fixture f(item);
        ASSERT_TRUE(f.expand().ok()) << item;
        EXPECT_EQ(std::string(f.display.format_text), "\"" + c.format + "\"") << item;
        EXPECT_EQ(bindings_of(f.display), c.bindings) << item;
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

// A field argument sits at the field, where a failing format trait is
// reported, and its value resolves like the field's binding.
TEST(ExpandShorthand, FieldArgumentSpans) {
    Fixture f(R"(#[error("{code} {ptr:p}")] struct S { code: Co, ptr: *const u8 })");
    Span lit = f.attr.format_span;
    ASSERT_TRUE(f.expand().ok());
    EXPECT_EQ(f.display.format_span, lit);
    EXPECT_TRUE(f.display.bindings.empty());
    ASSERT_EQ(f.display.field_args.size(), 2u);
    const char* const at[] = {"1:39", "1:49"};  // the fields `code` and `ptr`
    for (size_t i = 0; i < 2; ++i) {
        const FieldArg& b = f.display.field_args[i];
        EXPECT_EQ(f.src.at(b.at), at[i]);
        EXPECT_EQ(f.src.at(b.field.span), at[i]);
        EXPECT_EQ(f.src.at_res(b.field.span), "call");
    }
    EXPECT_EQ(f.display.field_args[0].kind, BindingKind::AsDisplay);
    EXPECT_EQ(f.display.field_args[1].kind, BindingKind::Value);

    Fixture tuple(R"(#[error("{0}")] struct S(Vec<u8>);)");
    ASSERT_TRUE(tuple.expand().ok());
    ASSERT_EQ(tuple.display.field_args.size(), 1u);
    EXPECT_FALSE(tuple.display.field_args[0].name);
    EXPECT_EQ(tuple.src.at(tuple.display.field_args[0].at), "1:26");  // the type, for want of a name
    EXPECT_EQ(tuple.src.at_res(tuple.display.field_args[0].field.span), "call");
}

// Locals sit at the format string; the field's binding is there too but
// resolves at the call site, where the pattern binds it.
TEST(ExpandShorthand, BindingSpans) {
    Fixture f(R"(#[error("{code} {r#code:?} {ptr:p}")] struct S { code: Co, ptr: *const u8 })");
    Span lit = f.attr.format_span;
    ASSERT_TRUE(f.expand().ok());
    ASSERT_EQ(f.display.bindings.size(), 3u);

    const FieldBinding& display = f.display.bindings[0];
    EXPECT_EQ(display.local.span, lit);
    EXPECT_EQ(display.field.to_string(), "__self_code");
    EXPECT_EQ(display.kind, BindingKind::AsDisplay);
    EXPECT_EQ(f.src.at(display.field.span), "1:9");
    EXPECT_EQ(f.src.at_res(display.field.span), "call");

    const FieldBinding& pointer = f.display.bindings[2];
    EXPECT_EQ(pointer.local.span, lit);
    EXPECT_EQ(pointer.field.to_string(), "__self_ptr");
    EXPECT_EQ(pointer.kind, BindingKind::Pointer);
    EXPECT_EQ(f.src.at(pointer.field.span), "1:9");
    EXPECT_EQ(f.src.at_res(pointer.field.span), "call");
}

// Locals of the fields' own names: for a field the arguments name without
// the dot, and for every field but those spelled like items when a name
// spelled like a local is no field (a typo), so that the compiler can
// suggest the field.
TEST(ExpandShorthand, FieldsGetLocalsOfTheirNames) {
    struct Case {
        const char* item;
        const char* aliases;
    };
    const Case cases[] = {
        {R"(#[error("{name}")] struct S { name: u8, code: u8 })", ""},
        {R"(#[error("{nmae}")] struct S { name: u8, LIMIT: u8, r#type: u8 })", "name type"},
        {R"(#[error("{x:w$}")] struct S { x: u8, name: u8 })", "x name"},
        {R"(#[error("{}", .nmae)] struct S { name: u8 })", "name"},
        {R"(#[error("{}", name)] struct S { name: u8, code: u8 })", "name"},
        // A path segment is no field.
        {R"(#[error("{} {}", .LIMIT, self::LIMIT)] struct S { LIMIT: u8 })", ""},
        // A capture of a constant is no typo.
        {R"(#[error("{LIMIT} {name}")] struct S { name: u8 })", ""},
        {R"(#[error("{}", .Nmae)] struct S { name: u8 })", ""},
        {R"(#[error("{}", LIMIT)] struct S { LIMIT: u8 })", ""},
        {R"(#[error("{}", LIMIT::MAX)] struct S { LIMIT: u8 })", ""},
        {R"(#[error("{}", crate::name)] struct S { name: u8 })", ""},
    };
    for (const Case& c : cases) {
        Fixture f(c.item);
        ASSERT_TRUE(f.expand().ok()) << c.item;
        std::string names;
        for (const FieldBinding& a : f.display.aliases) names += (names.empty() ? "" : " ") + a.local.text;
        EXPECT_EQ(names, c.aliases) << c.item;
    }
}

TEST(ExpandShorthand, TupleFieldValueResolvesAtCallSite) {
    Fixture f(R"(#[error("{1:?}")] struct S(u8, u8);)");
    ASSERT_TRUE(f.expand().ok());
    ASSERT_EQ(f.display.bindings.size(), 1u);
    Span v = f.display.bindings[0].field.span;
    EXPECT_EQ(f.src.at(v), "1:9");
    EXPECT_EQ(f.src.at_res(v), "call");  // like the member of a tuple field
}

// A keyword field's local and binding are plain names: no edition reads
// them as keywords.
TEST(ExpandShorthand, KeywordFieldIsBoundUnderPlainNames) {
    Fixture f(R"(#[error("{type:?} {r#gen}")] struct S { r#type: u8, r#gen: u8 })");
    ASSERT_TRUE(f.expand().ok());
    ASSERT_EQ(f.display.bindings.size(), 2u);
    for (const FieldBinding& b : f.display.bindings) {
        EXPECT_FALSE(b.local.raw);
        EXPECT_FALSE(b.field.raw);
        EXPECT_EQ(f.src.at(b.field.span), "1:9");
        EXPECT_EQ(f.src.at_res(b.field.span), "call");
    }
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
    };
    for (const Case& c : cases) {
        Fixture f(c.item);
        std::string before = f.attr.format_text;
        ASSERT_TRUE(f.expand().ok()) << c.item;
        EXPECT_EQ(f.display.form, Form::UnknownTrait) << c.item;
        EXPECT_EQ(f.display.format_text, before) << c.item;
        EXPECT_TRUE(f.display.bindings.empty()) << c.item;
        EXPECT_TRUE(f.display.field_bounds.empty()) << c.item;
        uint32_t positionals = 0;
        std::string names;
        for (size_t i = 0; i < f.display.field_args.size(); ++i) {
            const FieldArg& a = f.display.field_args[i];
            EXPECT_EQ(a.at, f.display.format_span) << c.item;
            if (!a.name) {
                EXPECT_TRUE(names.empty()) << c.item;  // positional ones first
                ++positionals;
                continue;
            }
            if (!names.empty()) names += ' ';
            names += a.name->to_string();
            EXPECT_EQ(a.name->span, f.display.format_span) << c.item;
        }
        EXPECT_EQ(positionals, c.positionals) << c.item;
        EXPECT_EQ(names, c.names) << c.item;
    }
}

// A raw placeholder beside an unknown trait: the compiler would report the
// raw name, not the trait. It gets the names as it accepts them, padded so
// that the trait keeps its offset, and stand-ins; where a name grows in NFC,
// the string names stand-in locals instead. No bound is requested.
TEST(ExpandShorthand, UnknownTraitBesideARawPlaceholder) {
    const std::string decomposed = "cafe\u0301", qa = "\u0958", qa_nfc = "\u0915\u093c";
    struct Case {
        std::string item;
        std::string text;
        std::string args;
    };
    const Case cases[] = {
        {R"(#[error("{r#type} {a:Q}")] struct S { r#type: u8, a: Vec<u8> })", "{type}   {a:Q}",
         "arg r#type = & 0u8; arg a = & 0u8"},
        {R"(#[error("{r#a:Q} {a}")] struct S { a: u8 })", "{a:Q}   {a}", "arg a = & 0u8"},
        {"#[error(\"{r#a} {" + decomposed + "} {a:Q}\")] struct S { caf\u00e9: Vec<u8>, a: u8 }",
         "{a}   {caf\u00e9}  {a:Q}", "arg a = & 0u8; arg " + decomposed + " = & 0u8"},
        {"#[error(\"{r#" + qa + "} {a:Q}\")] struct S { " + qa_nfc + ": u8, a: u8 }",
         "{__display_" + qa_nfc + "} {__field_a:Q}", "arg __display_" + qa_nfc + " = & 0u8; arg __field_a = & 0u8"},
    };
    for (const Case& c : cases) {
        Fixture f(c.item);
        ASSERT_TRUE(f.expand().ok()) << c.item;
        EXPECT_EQ(f.display.form, Form::UnknownTrait) << c.item;
        EXPECT_EQ(f.display.format_text, "\"" + c.text + "\"") << c.item;
        EXPECT_EQ(bindings_of(f.display), c.args) << c.item;
        EXPECT_TRUE(f.display.field_bounds.empty()) << c.item;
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
        std::string before = f.attr.format_text;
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
    EXPECT_EQ(named_arg.display.format_text, R"("{0}")");
    EXPECT_EQ(bindings_of(named_arg.display), "arg 0 = _0");
}

}  // namespace
}  // namespace qv
