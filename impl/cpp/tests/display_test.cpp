/*
 * Compares generated `Display` implementations, and the patterns that bind an item's fields, with
 * expected token text. An Item lexes and parses one source string, builds a model on request and
 * holds the context and header that display_impl takes. The tests then set display, transparent or
 * fmt attributes on the model by hand, and a format attribute also needs its plan in FormatPlans.
 * Text on both sides goes through test::norm, so expected strings need not copy the generator's
 * spacing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "derive/gen/display.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"
#include "tt/base.hpp"

namespace qv {
namespace {

// One parsed item with its model; the helper attributes are filled in by hand.
class Item {
public:
    explicit Item(const std::string& src) : src_(test::lex_source(src)), item_(parse(src_.tokens)), cx_{item_, host_} {
        ImplHeader& h = header_;
        h.ty = call_site_ident(cx_.ts().ident(item_.ident));
        // The two lists differ: for `<'a, const N: usize>` the impl parameters keep the full
        // declaration, while the type is named `W<'a, N>`.
        syntax::impl_generics_to(cx_.ts(), item_.generics, h.impl_generics);
        syntax::ty_generics_to(cx_.ts(), item_.generics, h.ty_generics);
    }

    const Context& cx() const { return cx_; }
    const ImplHeader& header() const { return header_; }
    const test::Source& src() const { return src_; }

    // Builds a new model on each call, so a test can change the attributes of one without
    // affecting another from the same item. A model that cannot be built throws, which fails the
    // test at once.
    Struct strukt() const {
        Struct s;
        if (!Struct::build(cx_, s)) throw std::logic_error("test item has no model");
        return s;
    }
    Enum enm() const {
        Enum e;
        if (!Enum::build(cx_, e)) throw std::logic_error("test item has no model");
        return e;
    }

private:
    static syntax::DeriveInput parse(const TokenStream& ts) {
        // Throws because gtest's ASSERT macros work only in functions returning void, and this one
        // supplies a value to the constructor's initialiser list.
        auto r = syntax::parse_derive_input(ts);
        if (!r) throw std::logic_error("test item does not parse");
        return std::move(r).value();
    }

    // Declaration order matters: members are initialised in this order whatever the constructor's
    // list says. The tokens must exist before item_ is parsed from them, and item_ and host_
    // before cx_ is made from both.
    test::Source src_;
    syntax::DeriveInput item_;
    NoJoinHost host_;
    Context cx_;
    ImplHeader header_;
};

// One placeholder of a rewritten literal. For `{__display0}` on the first tuple field, `local` is
// `__display0` and `field` is `_0`; with AsDisplay the expected code passes the field through
// DisplayArg and display().
struct Bind {
    const char* local;
    const char* field;
    BindingKind kind;
};

// A format plan as the shorthand pass leaves it.
FormatPlan format(const char* lit, Vec<Bind> bindings = {}, Vec<std::pair<uint32_t, Trait>> bounds = {}) {
    FormatPlan d;
    d.format_text = lit;
    d.format_span = Span::call_site();
    // A literal without braces is Text and ends up in write_str, even if bindings were passed.
    // With a brace, the bindings decide: `"{self}"` has none and is AsWritten, `"{__display0}"`
    // with one is Rewritten. An escaped `{{` would count as a brace too.
    d.form = std::string_view(lit).find_first_of("{}") == std::string_view::npos ? Form::Text
             : bindings.empty()                                                  ? Form::AsWritten
                                                                                 : Form::Rewritten;
    // Positions are not checked against any item here. The internal-error test relies on that when
    // it asks for field 1 of a struct with one field.
    for (const auto& [pos, trait] : bounds) d.field_bounds.emplace_back(FieldId(pos), trait);
    for (const Bind& b : bindings)
        d.bindings.push_back(
            FieldBinding{Ident{b.local, false, Span::call_site()}, Ident{b.field, false, Span::call_site()}, b.kind});
    return d;
}

// The path is kept as tokens, so `Self::kind` and `<T as Tr>::fmt` serve as well as a bare
// function name.
FmtAttr formatter(const char* path) { return FmtAttr{nullptr, lex_fixed(path)}; }

MarkerAttr transparent() { return MarkerAttr{nullptr, Span::call_site()}; }

// A struct's or a variant's format attribute, and its plan.
void give(Struct& s, FormatPlans& plans, FormatPlan plan) {
    // The attribute stays at its defaults; literal, bindings and bounds all travel in the plan.
    // Setting one without the other gives a model that display_impl refuses.
    s.attrs.display = DisplayAttr{};
    plans.strukt = std::move(plan);
}
// `plans` must already have a slot for this variant, so it has to come from no_plans for the same
// enum. The result refers to the stored plan, which lets a caller adjust it afterwards, and stays
// valid only while the vector keeps its elements in place.
FormatPlan& give(Enum& e, FormatPlans& plans, size_t variant, FormatPlan plan) {
    e.variants[variant].attrs.display = DisplayAttr{};
    return *(plans.variants[variant] = std::move(plan));
}

// The plans of an enum before the pass: none for any variant.
FormatPlans no_plans(const Enum& e) {
    FormatPlans plans;
    for (size_t i = 0; i < e.variants.size(); ++i) plans.variants.emplace_back();
    return plans;
}

// An absent implementation turns into a string of its own, so cases that expect no output fit the
// same table as the others.
std::string norm(const Opt<TokenStream>& ts) { return ts ? test::norm(*ts) : "<none>"; }

const char* const kHead = "#[automatically_derived] impl ";
const char* const kSig = "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result";

// The whole struct implementation around `body`; `header` runs from the
// impl parameters to the where clause.
std::string struct_impl(const std::string& header, const std::string& body) {
    return test::norm(kHead + header + " { " + kSig + " { " + body + " } }");
}

std::string enum_impl(const std::string& header, const std::string& body) {
    return test::norm(kHead + header + " { " + kSig + " { " + body + " } }");
}

// An implementation's header, up to its where clause.
std::string header_of(const std::string& normed) { return normed.substr(0, normed.find(" {")); }

// Named fields are bound under generated names, which no constant or unit
// variant of the user's scope can capture as a pattern would.
TEST(FieldsPat, BindsEveryFieldUnderItsLocalName) {
    // `{}` matches unit, empty-brace and empty-tuple structs alike, so one pattern covers the
    // three. A named binding is `__self_` plus the name without `r#`. The member itself keeps `r#`
    // only where it is needed: `type` is a keyword, `name` is not.
    const std::pair<const char*, const char*> cases[] = {
        {"struct S;", "{}"},
        {"struct S {}", "{}"},
        {"struct S();", "{}"},
        {"struct S(u8, u16);", "(_0, _1)"},
        {"struct S { code: u8, r#type: u8, r#name: u8 }",
         "{ code: __self_code, r#type: __self_type, name: __self_name }"},
    };
    for (const auto& [src, want] : cases) {
        SCOPED_TRACE(src);
        Item item(src);
        EXPECT_EQ(test::norm(fields_pat(item.strukt().fields)), test::norm(want));
    }
}

// Bindings are located at their fields and resolve at the call site, like
// every generated name the body refers to them by.
TEST(FieldsPat, BindingsAtTheirFieldsResolvingAtTheCallSite) {
    Item item("struct S { code: u8 }");
    TokenStream named = fields_pat(item.strukt().fields);
    // `{ code: __self_code }` is five tokens: brace 0, member 1, colon 2, binding 3, brace 4. The
    // size is asserted first because the indices below depend on it.
    ASSERT_EQ(named.size(), 5u);
    EXPECT_EQ(item.src().at(named[1].span), "1:12");
    EXPECT_EQ(item.src().at_res(named[1].span), "1:12");  // the member as written
    EXPECT_EQ(item.src().at(named[3].span), "1:12");
    EXPECT_EQ(item.src().at_res(named[3].span), "call");

    Item tuple("struct S(u8);");
    TokenStream pos = fields_pat(tuple.strukt().fields);
    ASSERT_EQ(pos.size(), 3u);
    // `(_0)` has no written name to point at, so unlike a named binding it is located at the call
    // site too.
    EXPECT_EQ(pos[1].span, Span::call_site());
}

TEST(DisplayStruct, Implementations) {
    struct Case {
        const char* item;
        std::function<void(Struct&, FormatPlans&)> attrs;
        std::string want;
    };
    // Without an attribute nothing is generated. A format attribute takes `Self` apart first, even
    // with no fields, while a transparent one reaches the field through `self`. Only type
    // parameters lead to predicates: `T` gets one, but `u32`, `Inner` and `&'a [u8; N]` get none,
    // although the plan for `E(u32)` asks for Display on field 0.
    const Case cases[] = {
        {"struct S { code: u8 }", [](Struct&, FormatPlans&) {}, "<none>"},
        {"struct Empty;", [](Struct& s, FormatPlans& p) { give(s, p, format("\"empty\"")); },
         struct_impl("::core::fmt::Display for Empty", "let Self {} = self; __formatter.write_str(\"empty\")")},
        {"struct E(u32);",
         [](Struct& s, FormatPlans& p) {
             // The adapter is created in the match's scrutinee, so the temporary lives until
             // write! has finished. The literal then refers to the name bound by the arm,
             // `__display0`, not to the field's local `_0`.
             give(s, p,
                  format("\"{__display0}\"", {{"__display0", "_0", BindingKind::AsDisplay}}, {{0, Trait::Display}}));
         },
         struct_impl("::core::fmt::Display for E",
                     "use ::quarvel::__private21::AsDisplay as _; "
                     "let Self(_0) = self; "
                     "match (::quarvel::__private21::DisplayArg(_0).display(),) { (__display0,) => "
                     "::core::write!(__formatter, \"{__display0}\") }")},
        {"struct W(Inner);", [](Struct& s, FormatPlans&) { s.attrs.transparent = transparent(); },
         struct_impl("::core::fmt::Display for W", "::core::fmt::Display::fmt(&self.0, __formatter)")},
        {"struct W { inner: Inner }", [](Struct& s, FormatPlans&) { s.attrs.transparent = transparent(); },
         struct_impl("::core::fmt::Display for W", "::core::fmt::Display::fmt(&self.inner, __formatter)")},
        {"struct W<T>(T);", [](Struct& s, FormatPlans&) { s.attrs.transparent = transparent(); },
         struct_impl("<T> ::core::fmt::Display for W<T> where T: ::core::fmt::Display",
                     "::core::fmt::Display::fmt(&self.0, __formatter)")},
        {"struct W<'a, const N: usize>(&'a [u8; N]);",
         [](Struct& s, FormatPlans&) { s.attrs.transparent = transparent(); },
         struct_impl("<'a, const N: usize> ::core::fmt::Display for W<'a, N>",
                     "::core::fmt::Display::fmt(&self.0, __formatter)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Item item(c.item);
        Struct s = item.strukt();
        FormatPlans plans;
        c.attrs(s, plans);
        EXPECT_EQ(norm(display_impl(item.cx(), s, plans, item.header())), c.want);
    }
}

// Only generic fields get predicates, on their whole type, ordered by field
// and then by trait, after the user's own predicates.
TEST(DisplayStruct, BoundsOfGenericFields) {
    struct Case {
        const char* item;
        Vec<std::pair<uint32_t, Trait>> bounds;
        const char* where;
    };
    // Requests for one type share a predicate and repeat no trait: Display asked twice for `T`
    // appears once, and Debug then Display keeps that order. `Vec<T>` is bounded as a whole and
    // stays apart from `T`. A trailing comma in the user's clause must not be doubled, and a
    // request on a `u8` field adds nothing.
    const Case cases[] = {
        {"struct S<T> { a: T, b: T }", {{0, Trait::Display}, {1, Trait::Display}}, "where T: ::core::fmt::Display"},
        {"struct S<T> { a: T, b: T }",
         {{0, Trait::Display}, {1, Trait::Debug}},
         "where T: ::core::fmt::Display + ::core::fmt::Debug"},
        {"struct S<T> { a: T, b: T }",
         {{0, Trait::Debug}, {1, Trait::Display}},
         "where T: ::core::fmt::Debug + ::core::fmt::Display"},
        {"struct S<T> { a: Vec<T>, b: u8, c: &'static T }",
         {{0, Trait::Debug}, {1, Trait::Display}, {2, Trait::Display}},
         "where Vec<T>: ::core::fmt::Debug, T: ::core::fmt::Display"},  // a reference through its referent
        {"struct S<T> where T: Clone { a: T }", {{0, Trait::LowerHex}}, "where T: Clone, T: ::core::fmt::LowerHex"},
        {"struct S<T> where T: Clone, { a: T }", {{0, Trait::Display}}, "where T: Clone, T: ::core::fmt::Display"},
        {"struct S<T> where T: Clone { a: u8 }", {{0, Trait::Display}}, "where T: Clone"},
        {"struct S<T> { a: u8 }", {{0, Trait::Display}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Item item(c.item);
        Struct s = item.strukt();
        FormatPlans plans;
        // The literal names no field, so the predicates can come only from the bounds listed in
        // the plan.
        give(s, plans, format("\"x\"", {}, c.bounds));
        std::string want = test::norm(std::string(kHead) + "<T> ::core::fmt::Display for S<T> " + c.where);
        // The header is cut at the first ` {`, so a case whose where clause contained a brace
        // would be cut short.
        EXPECT_EQ(header_of(norm(display_impl(item.cx(), s, plans, item.header()))), want);
    }
}

TEST(DisplayEnum, Implementations) {
    struct Case {
        const char* item;
        std::function<void(Enum&, FormatPlans&)> attrs;
        std::string want;
    };
    // An enum without variants is implemented with no attribute at all, and matches on `*self`
    // because Rust rejects a match without arms on a reference. With variants, no attribute gives
    // no output, and neither does a transparent variant beside a bare one. A format attribute
    // beside a bare variant is instead an internal error, as a later test expects.
    const Case cases[] = {
        {"enum Never {}", [](Enum&, FormatPlans&) {}, enum_impl("::core::fmt::Display for Never", "match *self {}")},
        {"enum E { A, B(u8) }", [](Enum&, FormatPlans&) {}, "<none>"},
        {"enum E { A(u8), B(u8) }", [](Enum& e, FormatPlans&) { e.variants[0].attrs.transparent = transparent(); },
         "<none>"},
        {"enum E<T> { Invalid(T), Io(Error) }",
         [](Enum& e, FormatPlans& p) {
             give(e, p, 0,
                  format("\"invalid {__display0}\"", {{"__display0", "_0", BindingKind::AsDisplay}},
                         {{0, Trait::Display}}));
             // This arm hands `_0` on without `&`, since matching on `self` already binds fields
             // by reference. `Error` names no type parameter, so the where clause comes from
             // `Invalid(T)` alone.
             e.variants[1].attrs.transparent = transparent();
         },
         enum_impl("<T> ::core::fmt::Display for E<T> where T: ::core::fmt::Display",
                   "use ::quarvel::__private21::AsDisplay as _; "
                   "match self { "
                   "E::Invalid(_0) => match (::quarvel::__private21::DisplayArg(_0).display(),) { (__display0,) => "
                   "::core::write!(__formatter, \"invalid {__display0}\") }, "
                   "E::Io(_0) => ::core::fmt::Display::fmt(_0, __formatter), }")},
        {"enum E { A(Inner), B { inner: Other } }",
         [](Enum& e, FormatPlans&) {
             e.variants[0].attrs.transparent = transparent();
             e.variants[1].attrs.transparent = transparent();
         },
         enum_impl("::core::fmt::Display for E",
                   "match self { "
                   "E::A(_0) => ::core::fmt::Display::fmt(_0, __formatter), "
                   "E::B { inner: __self_inner } => ::core::fmt::Display::fmt(__self_inner, __formatter), }")},
        {"enum E { Named { code: u8, r#type: u8 }, Tuple(u8), Unit }",
         [](Enum& e, FormatPlans&) {
             // A formatter path receives the field bindings in declaration order, then the
             // formatter. Named fields are passed by position as well, and a unit variant passes
             // the formatter alone.
             e.variants[0].attrs.fmt = formatter("render");
             e.variants[1].attrs.fmt = formatter("Self::kind");
             e.variants[2].attrs.fmt = formatter("<T as Tr>::fmt");
         },
         enum_impl(
             "::core::fmt::Display for E",
             "match self { "
             "E::Named { code: __self_code, r#type: __self_type } => render(__self_code, __self_type, __formatter), "
             "E::Tuple(_0) => Self::kind(_0, __formatter), "
             "E::Unit {} => <T as Tr>::fmt(__formatter), }")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Item item(c.item);
        Enum e = item.enm();
        // The slots must exist before the callback runs, because give indexes into them.
        FormatPlans plans = no_plans(e);
        c.attrs(e, plans);
        EXPECT_EQ(norm(display_impl(item.cx(), e, plans, item.header())), c.want);
    }
}

// One collector serves every arm: predicates merge by type across variants;
// formatter paths ask for nothing.
TEST(DisplayEnum, BoundsMergeAcrossVariants) {
    Item item("enum E<T, U> { A(T), B { b: T, u: U }, C(U), D(U) }");
    Enum e = item.enm();
    FormatPlans plans = no_plans(e);
    // `T` collects Debug from A and then Display from B. Field `u` of B is not in its plan and C
    // uses a path, so the bound on `U` can come only from the transparent D.
    give(e, plans, 0, format("\"{__field0:?}\"", {{"__field0", "_0", BindingKind::Reference}}, {{0, Trait::Debug}}));
    give(e, plans, 1,
         format("\"{__display_b}\"", {{"__display_b", "b", BindingKind::AsDisplay}}, {{0, Trait::Display}}));
    e.variants[2].attrs.fmt = formatter("show");
    e.variants[3].attrs.transparent = transparent();
    EXPECT_EQ(
        header_of(norm(display_impl(item.cx(), e, plans, item.header()))),
        test::norm(std::string(kHead) + "<T, U> ::core::fmt::Display for E<T, U> "
                                        "where T: ::core::fmt::Debug + ::core::fmt::Display, U: ::core::fmt::Display"));
}

TEST(DisplayEnum, AdapterImportedOnceAtTheTopOfTheMethod) {
    Item item("enum E { A(u8), B(u8), C(u8) }");
    Enum e = item.enm();
    FormatPlans plans = no_plans(e);
    for (size_t v = 0; v < e.variants.size(); ++v)
        give(e, plans, v,
             format("\"{__display0}\"", {{"__display0", "_0", BindingKind::AsDisplay}}, {{0, Trait::Display}}));
    // A and C still need the adapter, with an arm between them that does not. An import written
    // per arm would therefore show up twice.
    plans.variants[1]->bindings[0].kind = BindingKind::Reference;
    std::string out = norm(display_impl(item.cx(), e, plans, item.header()));
    const std::string use = test::norm("use ::quarvel::__private21::AsDisplay as _;");
    size_t first = out.find(use);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_LT(first, out.find("match"));
    // Searching again from just past the first hit finds a second import anywhere in the output.
    EXPECT_EQ(out.find(use, first + 1), std::string::npos) << out;
}

// The recursion guard is an item; in an arm it must stand inside a block.
TEST(DisplayEnum, ArmWithRecursionGuardIsABlock) {
    Item item("enum E { A, B }");
    Enum e = item.enm();
    FormatPlans plans = no_plans(e);
    // The literal has a brace and no bindings, so write! receives it unchanged. The recursion
    // settings are added through the returned reference, after the plan is stored.
    FormatPlan& a = give(e, plans, 0, format("\"{self}\""));
    a.recursive_self_display = true;
    a.recursion_guard = "_fmt";
    // Without a guard the arm stays a plain expression, so the expected text has a block only
    // around A.
    give(e, plans, 1, format("\"b\""));
    EXPECT_EQ(norm(display_impl(item.cx(), e, plans, item.header())),
              enum_impl("::core::fmt::Display for E",
                        "match self { "
                        "E::A {} => { #[warn(unconditional_recursion)] fn _fmt() { _fmt() } "
                        "::core::write!(__formatter, \"{self}\") }, "
                        "E::B {} => __formatter.write_str(\"b\"), }"));
}

// A model that validation would have refused is an internal error, never
// an out-of-range read or a silently wrong arm.
TEST(Display, ModelsThatValidationRefusesAreInternalErrors) {
    Item unit("struct S;");
    Struct s = unit.strukt();
    // Transparent forwards to a field, and a unit struct has none.
    s.attrs.transparent = transparent();
    FormatPlans none;
    EXPECT_THROW(display_impl(unit.cx(), s, none, unit.header()), Fail);

    Item one("struct S<T>(T);");
    Struct bad_bound = one.strukt();
    FormatPlans bad_plans;
    // The only field of `S<T>(T)` is at position 0, so this bound points past the end.
    give(bad_bound, bad_plans, format("\"x\"", {}, {{1, Trait::Display}}));
    EXPECT_THROW(display_impl(one.cx(), bad_bound, bad_plans, one.header()), Fail);

    Item two("enum E { A(u8), B(u8) }");
    Enum e = two.enm();
    FormatPlans plans = no_plans(e);
    // Only A gets an attribute and a plan; B is left with neither.
    give(e, plans, 0, format("\"a\""));
    EXPECT_THROW(display_impl(two.cx(), e, plans, two.header()), Fail);

    // A format attribute the pass has not planned.
    Struct unplanned = one.strukt();
    unplanned.attrs.display = DisplayAttr{};
    EXPECT_THROW(display_impl(one.cx(), unplanned, none, one.header()), Fail);
    // A still carries its format attribute from above, but the new plans hold nothing for it.
    EXPECT_THROW(display_impl(two.cx(), e, no_plans(e), two.header()), Fail);
}

TEST(DisplayEnum, VariantNamesAndFormatterPathsKeepTheirSpans) {
    Item item("enum E {\n    Unit,\n}");
    Enum e = item.enm();
    test::Source path = test::lex_source("show");  // a separate handle table: only the span's identity matters
    e.variants[0].attrs.fmt = FmtAttr{nullptr, path.tokens};
    TokenStream out = *display_impl(item.cx(), e, no_plans(e), item.header());
    bool saw_variant = false, saw_path = false;
    // Steps by index rather than with next(), which would skip whole groups; both names sit inside
    // the implementation's braces.
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].kind != Kind::Ident) continue;
        if (out.text(TokenId(i)) == "Unit") {
            saw_variant = true;
            EXPECT_EQ(item.src().at(out[i].span), "2:5");
        }
        if (out.text(TokenId(i)) == "show") {
            saw_path = true;
            EXPECT_EQ(out[i].span, path.tokens[0].span);
        }
    }
    // Without these flags the test would pass even if neither name appeared in the output.
    EXPECT_TRUE(saw_variant && saw_path);
}

}  // namespace
}  // namespace qv
