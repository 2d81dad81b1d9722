/*
 * Feeds short Rust items to the parser and checks the tree or the error that comes back. Text is
 * lexed into a token stream, or the stream is pushed by hand where a group has no visible
 * delimiters. The tree holds token ranges and ids instead of text, so the checks look an id up in
 * the tree or its arena and then render its range from the same stream. Later tests run the type
 * and expression-path parsers directly on a cursor and check where it stops, and one test parses
 * the deepest accepted nesting on a stack of fixed size.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "syntax/parse.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

using syntax::DeriveInput;

// Ids of different tables do not convert into one another, nor from or to numbers.
static_assert(std::is_trivially_copyable_v<TokenId> && std::is_trivially_copyable_v<syntax::TypeId>);
static_assert(!std::is_convertible_v<TokenId, syntax::TypeId> && !std::is_convertible_v<syntax::TypeId, TokenId>);
static_assert(!std::is_convertible_v<uint32_t, TokenId> && !std::is_convertible_v<TokenId, uint32_t>);
// A default-built id stands for no token, while index 0 is an ordinary valid id. Code that holds
// an optional id has to ask valid() and cannot compare with zero.
static_assert(!TokenId().valid() && TokenId(0).valid());

// Copies the range into a stream of its own and normalises that copy, so a piece of the input can
// be compared with separately written text whatever the spacing of either.
std::string render(const TokenStream& ts, syntax::Range r) {
    TokenStream part;
    part.append_range(ts, r);
    return test::norm(part);
}

// Collects the struct or union fields first and then those of each variant in declaration order.
// Fields store only a type id, which is looked up in the tree to get its token range. For `enum E
// { A, B = 3, C(u8) = 1 + 2, D { x: i32 } = -1, }` the unit variants add nothing and the result is
// u8, i32.
Vec<std::string> field_types(const DeriveInput& in) {
    Vec<std::string> out;
    auto add = [&](const syntax::Fields& f) {
        for (const syntax::Field& field : f.list) out.push_back(render(in.ts(), in.type(field.ty).range));
    };
    add(in.fields);
    for (const syntax::Variant& v : in.variants) add(v.fields);
    return out;
}

struct RoundTrip {
    const char* src;
    Vec<std::string> types;  // every field type, in order, as rendered
};

// Inputs that must parse, render back unchanged as a whole, and split into
// field types at the right places.
const RoundTrip kRoundTrips[] = {
    {"struct S;", {}},
    {"struct S {}", {}},
    {"struct S();", {}},
    {"/// doc\n#[derive(Debug)] #[error(\"x {0}\", .0)] pub struct S(pub u8, pub(crate) String);", {"u8", "String"}},
    {"pub(in crate::a) struct S { pub(self) a: u8, pub(super) b: (u8, u16), c: () }", {"u8", "(u8, u16)", "()"}},
    {"struct S(pub (u8, u8));", {"(u8, u8)"}},
    // A parenthesised path after `pub` is a type unless it is a whole visibility.
    {"struct S(pub (crate::T), pub (crate) u8, pub (self::U), pub(in self) u16);",
     {"(crate::T)", "u8", "(self::U)", "u16"}},
    {"enum E { A, B = 3, C(u8) = 1 + 2, D { x: i32 } = -1, }", {"u8", "i32"}},
    {"union U { a: u8, b: f32 }", {"u8", "f32"}},
    {"struct S<'a, 'b: 'a, T: Clone + 'a = u8, const N: usize = 3, U: ?Sized>(&'a T, [U; N], &'b U);",
     {"&'a T", "[U; N]", "&'b U"}},
    {"struct S<T>(T) where T: Copy, for<'a> &'a T: Into<u8>;", {"T"}},
    {"struct S<T> where T: Iterator<Item = u8>, T::Item: Clone, { a: T }", {"T"}},
    {"struct S { a: HashMap<K, Vec<V>>, b: Vec<Vec<u8>>, c: Option<Box<dyn Error + Send + Sync + 'static>> }",
     {"HashMap<K, Vec<V>>", "Vec<Vec<u8>>", "Option<Box<dyn Error + Send + Sync + 'static>>"}},
    {"struct S { a: ::std::io::Error, b: <T as Tr>::X, c: <T>::Y, d: T::Output }",
     {"::std::io::Error", "<T as Tr>::X", "<T>::Y", "T::Output"}},
    {"struct S { a: Box<dyn Fn(u8, &str) -> bool + 'a>, b: fn(u8) -> u16, c: unsafe extern \"C\" fn(), d: for<'a> "
     "fn(&'a u8) }",
     {"Box<dyn Fn(u8, &str) -> bool + 'a>", "fn(u8) -> u16", "unsafe extern \"C\" fn()", "for<'a> fn(&'a u8)"}},
    {"struct S { a: *const u8, b: *mut [u8], c: &'static mut str, d: &&u8 }",
     {"*const u8", "*mut [u8]", "&'static mut str", "&&u8"}},
    {"struct S { a: [u8; 4 * N], b: [&'a str], c: (u8,), d: ((u8)) }", {"[u8; 4 * N]", "[&'a str]", "(u8,)", "((u8))"}},
    {"struct S { a: !, b: _, c: my_type!(u8), d: impl Iterator<Item = u8> + Send }",
     {"!", "_", "my_type!(u8)", "impl Iterator<Item = u8> + Send"}},
    {"struct S { a: Foo<'a, u8, 3, { N + 1 }, -1>, b: Foo<Item: Clone>, c: Foo<Assoc<'a> = u8> }",
     {"Foo<'a, u8, 3, { N + 1 }, -1>", "Foo<Item: Clone>", "Foo<Assoc<'a> = u8>"}},
    {"struct S { a: Box<dyn for<'a> Fn(&'a u8) + ?Sized>, b: &(dyn Error + 'static), c: Vec::<u8> }",
     {"Box<dyn for<'a> Fn(&'a u8) + ?Sized>", "&(dyn Error + 'static)", "Vec::<u8>"}},
    {"struct S { r#type: r#Type, self_: Self, s: crate::a::B, t: super::C<self::D> }",
     {"r#Type", "Self", "crate::a::B", "super::C<self::D>"}},
    {"#[doc = \"x\"] pub enum E<T: Display> where T: 'static { #[error(\"a\")] A(#[from] T), B { #[source] s: Box<T> } "
     "}",
     {"T", "Box<T>"}},
    {"struct S<const N: usize = { 1 + 2 }, T = Vec<u8>> { a: [T; N] }", {"[T; N]"}},
    {"struct S { unsafe a: u8, pub unsafe b: &'a u8 }", {"u8", "&'a u8"}},
    // `true` and `false` are identifiers to the lexer but literals as const values.
    {"struct S<const B: bool = false, const C: bool = true>(Flag<true>, Pair<false, { !B }>, Tr<Assoc = true>);",
     {"Flag<true>", "Pair<false, { !B }>", "Tr<Assoc = true>"}},
};

// Two checks complement each other here. Comparing the item's whole range with the whole input
// shows that no token at either end was left out, and comparing the field types shows that the
// commas and angle brackets inside were split correctly.
TEST(Parse, RoundTripsTrickyInputs) {
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.src);
        TokenStream ts = lex_fixed(c.src);
        auto r = syntax::parse_derive_input(ts);
        // The ASSERT leaves the whole test, not just this row, because the value below exists only
        // after a successful parse. The EXPECT checks further down let the remaining rows run.
        ASSERT_TRUE(r.ok()) << r.error().messages()[0].text;
        const DeriveInput& in = r.value();
        EXPECT_EQ(render(ts, in.range), test::norm(ts));
        Vec<std::string> want;
        // The expected types are normalised as well, so the table can spell them as a person would
        // write them.
        for (const std::string& ty : c.types) want.push_back(test::norm(ty));
        EXPECT_EQ(field_types(in), want);
    }
}

// One item with a bit of everything, so that each recorded part can be checked next to its
// neighbours. The same generics are then printed back in the three forms that an impl block needs.
TEST(Parse, RecordsStructure) {
    TokenStream ts = lex_fixed(
        "#[a] #[error(x)] #[b = 1] #[c::d] pub(crate) struct S<'a, T: Clone = u8, const N: usize>(&'a T) where T: "
        "Copy,;");
    auto r = syntax::parse_derive_input(ts);
    ASSERT_TRUE(r.ok());
    const DeriveInput& in = r.value();
    // Checked with ASSERT because the lines below index up to attrs[3].
    ASSERT_EQ(in.attrs.size(), 4u);
    EXPECT_EQ(render(ts, in.attrs[1].range), test::norm("#[error(x)]"));
    // A path of one segment sets single_ident even when arguments follow it, as in `error(x)`.
    // Index 3, `c::d`, shows the opposite case.
    EXPECT_TRUE(in.attrs[1].single_ident.valid());
    EXPECT_EQ(in.attrs[1].meta, syntax::Attribute::Meta::List);
    EXPECT_EQ(in.attrs[2].meta, syntax::Attribute::Meta::NameValue);
    EXPECT_FALSE(in.attrs[3].single_ident.valid());  // a path of two segments
    EXPECT_EQ(render(ts, in.vis), test::norm("pub(crate)"));
    EXPECT_EQ(ts.text(in.ident), "S");
    EXPECT_EQ(in.fields.kind, syntax::FieldsKind::Unnamed);
    ASSERT_EQ(in.generics.params.size(), 3u);
    // The head stops before the default. `T: Clone = u8` is split into the head `T: Clone` and the
    // default `u8`, which lets the impl form below leave the default out.
    EXPECT_EQ(render(ts, in.generics.params[1].head), test::norm("T: Clone"));
    EXPECT_EQ(render(ts, in.generics.params[1].default_value), "u8");
    EXPECT_EQ(in.generics.params[2].kind, syntax::ParamKind::Const);
    // The comma after `Copy` belongs to the where clause and is recorded, so that code adding more
    // predicates can tell whether a separator is already there.
    EXPECT_TRUE(in.generics.where_clause.trailing_comma);

    // The impl form keeps bounds and the const parameter's type but drops defaults, which Rust
    // does not allow on an impl. The type form keeps just the names, so `const N: usize` becomes
    // `N`. The where form repeats the clause with its trailing comma.
    TokenStream impl, ty, wh;
    syntax::impl_generics_to(ts, in.generics, impl);
    syntax::ty_generics_to(ts, in.generics, ty);
    syntax::where_clause_to(ts, in.generics.where_clause, wh);
    EXPECT_EQ(test::norm(impl), test::norm("<'a, T: Clone, const N: usize>"));
    EXPECT_EQ(test::norm(ty), test::norm("<'a, T, N>"));
    EXPECT_EQ(test::norm(wh), test::norm("where T: Copy,"));
}

// Looks inside a path type instead of at its text: segments and generic arguments are stored in
// the arena and are reached through it from the path or the segment.
TEST(Parse, PathTypeStructure) {
    TokenStream ts = lex_fixed("struct S { a: ::x::Option<'a, Vec<T>, 3>, b: <T as Tr>::X }");
    auto r = syntax::parse_derive_input(ts);
    ASSERT_TRUE(r.ok());
    const DeriveInput& in = r.value();
    const syntax::Type& a = in.type(in.fields.list[0].ty);
    ASSERT_EQ(a.kind, syntax::TypeKind::Path);
    EXPECT_TRUE(a.path.leading_colon);
    // The leading `::` is a flag and not an empty segment, so `::x::Option<...>` has two segments,
    // and index 1 is the one that carries the arguments.
    ASSERT_EQ(in.arena.segments(a.path).size(), 2u);
    const syntax::PathSegment& last = in.arena.segments(a.path)[1];
    EXPECT_EQ(ts.text(last.ident), "Option");
    ASSERT_EQ(last.args, syntax::ArgsKind::Angle);
    const auto args = in.arena.args(last);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0].kind, syntax::GenericArgKind::Lifetime);
    // The lifetime's text comes without its apostrophe: `'a` reads as `a`.
    EXPECT_EQ(ts.text(args[0].lifetime), "a");
    EXPECT_EQ(args[1].kind, syntax::GenericArgKind::Type);
    EXPECT_EQ(render(ts, in.type(args[1].type).range), test::norm("Vec<T>"));
    EXPECT_EQ(args[2].kind, syntax::GenericArgKind::Const);
    const syntax::Type& b = in.type(in.fields.list[1].ty);
    // For `<T as Tr>::X` the type before `as` is a type node of its own, reached by its id. An
    // ordinary path has no such node, so the id must be checked before it is looked up.
    ASSERT_TRUE(b.qself.valid());
    EXPECT_EQ(render(ts, in.type(b.qself).range), "T");
}

TEST(Parse, InvisibleGroupsAreTypesAndTransparent) {
    // `struct S { a: «Vec<u8>», b: «u8» }` as macro expansion delivers it.
    TokenStream ts;
    // The stream is pushed token by token. Every open needs its own close in reverse order, so the
    // brace opened first is the last to be closed.
    Span s = Span::call_site();
    ts.push_ident("struct", s);
    ts.push_ident("S", s);
    ts.open(Delim::Brace, s);
    ts.push_ident("a", s);
    ts.push_punct(':', false, s);
    // This group wraps the whole type of `a`. The next one wraps the field name `b`, a place where
    // the grammar wants an identifier and not a type.
    ts.open(Delim::None, s);
    ts.append(lex_fixed("Vec<u8>"));
    ts.close();
    ts.push_punct(',', false, s);
    ts.open(Delim::None, s);
    ts.push_ident("b", s);
    ts.close();
    ts.push_punct(':', false, s);
    ts.push_ident("u8", s);
    ts.close();
    auto r = syntax::parse_derive_input(ts);
    ASSERT_TRUE(r.ok()) << r.error().messages()[0].text;
    const DeriveInput& in = r.value();
    ASSERT_EQ(in.fields.list.size(), 2u);
    const syntax::Type& a = in.type(in.fields.list[0].ty);
    // A group in type position stays in the tree as a node of its own, with the real type as its
    // elem. Code that asks whether a field is a path therefore has to step through the group
    // first.
    EXPECT_EQ(a.kind, syntax::TypeKind::Group);
    EXPECT_EQ(in.type(a.elem).kind, syntax::TypeKind::Path);
    EXPECT_EQ(ts.text(in.fields.list[1].ident), "b");  // the field name was inside a group
}

// Each row expects exactly one message. Where something is missing before a closing delimiter, the
// error points at that delimiter: in `struct S { a: }` the `}` stands in column 15, hence 1:15.
TEST(Parse, ReportsErrorsAtTheOffendingToken) {
    struct Case {
        const char* src;
        const char* message;
        const char* at;  // line:col of the error
    };
    const Case cases[] = {
        {"fn f() {}", "expected `struct`, `enum` or `union`", "1:1"},
        {"struct S { a u8 }", "expected `:`", "1:14"},
        {"struct S { a: }", "unexpected end of input, expected type", "1:15"},
        {"struct S(u8) extra", "expected `;`", "1:14"},
        {"struct S; x", "unexpected token", "1:11"},
        {"enum E { A = }", "unexpected end of input, expected expression", "1:14"},
        {"struct S<T { }", "expected `,` or `>`", "1:12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        // This lexing helper also keeps source positions, which are needed to turn the span of the
        // message into line:col.
        test::Source src = test::lex_source(c.src);
        auto r = syntax::parse_derive_input(src.tokens);
        ASSERT_FALSE(r.ok());
        ASSERT_EQ(r.error().messages().size(), 1u);
        EXPECT_EQ(r.error().messages()[0].text, c.message);
        EXPECT_EQ(src.at(r.error().messages()[0].start), c.at);
    }
}

// `open` n times, `inner`, `close` n times.
std::string nested(const std::string& open, const char* inner, const std::string& close, int n) {
    // With `[`, `u8`, `; 4]` and n = 2 this gives `[[u8; 4]; 4]`. An n of 0 gives the inner text
    // alone.
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    s += inner;
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

// `struct S(u8);` with `u8` inside n invisible groups, as nested macro
// variables deliver it.
TokenStream in_groups(int n) {
    TokenStream ts;
    Span s = Span::call_site();
    ts.push_ident("struct", s);
    ts.push_ident("S", s);
    ts.open(Delim::Paren, s);
    // The invisible groups sit inside the parentheses, so all n of them must be closed before the
    // parenthesis is.
    for (int i = 0; i < n; ++i) ts.open(Delim::None, s);
    ts.push_ident("u8", s);
    for (int i = 0; i < n; ++i) ts.close();
    ts.close();
    ts.push_punct(';', false, s);
    return ts;
}

TEST(Parse, NestingUpToTheLimitParsesInABoundedStack) {
    // The compiler's thread has 8 MiB and needs much of it itself; the
    // deepest accepted type must parse in half of it (sanitizers make every
    // frame several times larger).
    const size_t stack = (size_t{4} << 20) * test::kSanitizerStackFactor;
    struct Case {
        const char* form;
        const char* open;
        const char* close;
        // `Box<dyn Tr<` opens two types, the Box and the trait object, so that form reaches the
        // depth limit after half as many written levels.
        int types_per_level;  // types one written level nests
    };
    const Case forms[] = {
        {"generic argument", "Box<", ">", 1},
        {"path generic argument", "a::B<'a, ", ">", 1},
        {"reference", "&'a ", "", 1},
        {"pointer", "*const ", "", 1},
        {"paren", "(", ")", 1},
        {"tuple", "(u8, ", ")", 1},
        {"slice", "[", "]", 1},
        {"array", "[", "; 4]", 1},
        {"trait object argument", "Box<dyn Tr<", ">>", 2},
        {"invisible group", nullptr, nullptr, 1},
    };
    for (const Case& f : forms) {
        // Both sides of the boundary are tried. At two types per level, one written level more
        // passes the limit even when the division rounds down.
        int limit = syntax::kMaxDepth / f.types_per_level;
        for (int levels : {limit, limit + 1}) {
            SCOPED_TRACE(std::string(f.form) + " at " + std::to_string(levels));
            TokenStream ts =
                f.open ? lex_fixed("struct S(" + nested(f.open, "u8", f.close, levels) + ");") : in_groups(levels);
            // Stays as it is unless the parse returns, so a run that never finished cannot be
            // taken for a result.
            std::string outcome = "crashed";
            // Lexing is done before this call. Only the parse and the destruction of its result
            // run on the limited stack, so the bound covers freeing a deep tree too.
            ASSERT_TRUE(test::run_on_stack(stack, [&] {
                auto r = syntax::parse_derive_input(ts);
                outcome = r.ok() ? "ok" : r.error().messages()[0].text;
            }));
            EXPECT_EQ(outcome, levels == limit ? "ok" : "nesting too deep");
        }
    }
    // Far deeper input stops at the limit too.
    TokenStream far = lex_fixed("struct S(" + nested("&", "u8", "", 100000) + ");");
    std::string outcome = "crashed";
    ASSERT_TRUE(test::run_on_stack(stack, [&] {
        auto r = syntax::parse_derive_input(far);
        outcome = r.ok() ? "ok" : r.error().messages()[0].text;
    }));
    EXPECT_EQ(outcome, "nesting too deep");
}

// Parses a type at the start of a longer text and checks both halves: what the type took and what
// it left for the caller. For `Vec<u8> <= v` these are `Vec<u8>` and `<= v`.
TEST(Parse, TypeEndsBeforeAComparisonOrArrow) {
    // `<` right after a type path opens its arguments, but `<=` and `<-`
    // are operators that end the type.
    struct Case {
        const char* src;
        const char* type;
        const char* rest;
    };
    const Case cases[] = {
        {"u8 <= 3", "u8", "<= 3"},           {"a::B <- x", "a::B", "<- x"},
        {"Vec<u8> <= v", "Vec<u8>", "<= v"}, {"T::X<u8><= v", "T::X<u8>", "<= v"},
        {"Vec<u8> = v", "Vec<u8>", "= v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        TokenStream ts = lex_fixed(c.src);
        Cursor cur(ts);
        // The parser returns just an id, and the node lives in this arena, so the arena has to
        // outlast every use of the id.
        syntax::SyntaxArena arena;
        auto r = syntax::parse_type(cur, arena);
        ASSERT_TRUE(r.ok()) << r.error().messages()[0].text;
        EXPECT_EQ(render(ts, arena.type(r.value()).range), test::norm(c.type));
        // The cursor's position is the index of the first token not consumed. Together with the
        // stream's size as an exclusive end, it spans the remainder.
        EXPECT_EQ(render(ts, syntax::Range{TokenId(static_cast<uint32_t>(cur.pos())),
                                           TokenId(static_cast<uint32_t>(ts.size()))}),
                  test::norm(c.rest));
    }
}

TEST(Parse, ExprPathsAndTurbofish) {
    const char* ok[] = {"value", "Self::kind", "<T as Trait>::fmt", "path::to::show",
                        "::f",   "f::<u8>",    "a::b::<T, U>::c"};
    for (const char* src : ok) {
        SCOPED_TRACE(src);
        TokenStream ts = lex_fixed(src);
        Cursor c(ts);
        syntax::SyntaxArena arena;
        auto r = syntax::parse_expr_path(c, arena);
        ASSERT_TRUE(r.ok());
        // Success alone would not be enough, since the parser may stop early. For `a::b::<T,
        // U>::c` the end is reached only if the segment after the generic arguments was read as
        // well.
        EXPECT_TRUE(c.eof());
    }
    TokenStream bad = lex_fixed(", x");
    Cursor c(bad);
    syntax::SyntaxArena arena;
    // A path may not be empty: a comma in first place is an error and not a path of no segments.
    EXPECT_FALSE(syntax::parse_expr_path(c, arena).ok());
}

}  // namespace
}  // namespace qv
