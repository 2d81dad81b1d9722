#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "derive/expand.hpp"
#include "derive/gen/emit.hpp"
#include "derive/gen/from.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"
#include "tools/layout.hpp"
#include "tt/base.hpp"

namespace qv {
namespace {

// The derive's output for one item, with the item's token positions.
struct Expansion {
    explicit Expansion(const std::string& text) : src(test::lex_source(text)) {
        NoJoinHost host;
        out = derive_error(src.tokens, host);
    }

    // The first implementation, from its attributes to its closing brace.
    TokenStream first_impl() const {
        for (size_t i = 0; i < out.size(); i = out.next(i))
            if (out[i].is_open(Delim::Brace)) return part(out, 0, out.next(i));
        return {};
    }
    std::string error_impl() const { return test::norm(first_impl()); }
    // The first implementation from `impl` up to its body.
    TokenStream header() const {
        TokenStream impl = first_impl();
        size_t start = 0;
        while (start < impl.size() && impl.range_to_string(TokenRange::of(TokenId(start))) != "impl")
            start = impl.next(start);
        size_t body = start;
        while (body < impl.size() && !impl[body].is_open(Delim::Brace)) body = impl.next(body);
        return part(impl, start, body);
    }
    // Everything after the first implementation.
    TokenStream rest() const { return part(out, first_impl().size(), out.size()); }
    // The method `fn <name>` of the first implementation, through its body.
    TokenStream method(std::string_view name) const {
        TokenStream impl = first_impl();
        for (size_t i = 0; i + 1 < impl.size(); ++i)
            if (impl.range_to_string(TokenRange::of(TokenId(i))) == "fn" &&
                impl.range_to_string(token_range(i + 1, i + 2)) == name) {
                size_t body = i;
                while (!impl[body].is_open(Delim::Brace)) body = impl.next(body);
                return part(impl, i, impl.next(body));
            }
        return {};
    }
    // The `provide! { self request { ... } }` call of the first
    // implementation, from the macro's name through its group.
    TokenStream provide() const {
        TokenStream impl = first_impl();
        for (size_t i = 0; i + 2 < impl.size(); ++i)
            if (impl.range_to_string(TokenRange::of(TokenId(i))) == "provide" && impl[i + 1].is_punct('!'))
                return part(impl, i, impl.next(i + 2));
        return {};
    }
    std::string text() const { return test::norm(out); }
    // "line:col" of the location of token `i`'s span and of its resolution.
    std::string at(size_t i) const { return src.at(out[i].tree_span()); }
    std::string at_res(size_t i) const { return src.at_res(out[i].tree_span()); }
    // Index of the first token with this text at or after `from`.
    size_t find(std::string_view tok, size_t from = 0) const {
        for (size_t i = from; i < out.size(); ++i)
            if (out.range_to_string(TokenRange::of(TokenId(i))) == tok) return i;
        ADD_FAILURE() << "no `" << tok << "` in " << text();
        return 0;
    }

    static TokenStream part(const TokenStream& ts, size_t b, size_t e) {
        TokenStream p;
        p.append_range(ts, token_range(b, e));
        return p;
    }

    test::Source src;
    TokenStream out;
};

// Code laid out one token a space apart, for comparing with the snapshots
// below: they may space tokens as they like, and a difference shows as the
// lines that differ.
std::string lines(const TokenStream& ts) { return layout(ts, Spacing::Uniform); }
std::string lines(std::string_view code) { return lines(lex_fixed(code)); }

// Types as the fields of one struct, for the option tests.
struct TypeFixture {
    explicit TypeFixture(const std::string& field_types)
        : tokens(test::lex_source("struct S(" + field_types + ");").tokens) {
        auto r = syntax::parse_derive_input(tokens);
        if (!r) throw std::logic_error("fixture does not parse");
        item = std::move(r).value();
    }
    TypeFixture(const TypeFixture&) = delete;
    syntax::TypeId ty(size_t i) const { return item.fields.list.at(i).ty; }

    TokenStream tokens;
    syntax::DeriveInput item;
};

TEST(OptionType, RecognisesOnlyAPathEndingInOptionWithOneTypeArgument) {
    struct Case {
        const char* ty;
        const char* unoptional;  // nullptr: not an option, stays as it is
    };
    const Case cases[] = {
        {"Option<E>", "E"},
        {"core::option::Option<E>", "E"},
        {"::std::option::Option<Vec<E>>", "Vec<E>"},
        {"my::Option<E>", "E"},
        {"<T as Tr>::Option<E>", "E"},
        {"Option<Option<E>>", "Option<E>"},
        {"Option<&'a E>", "&'a E"},
        {"Option<'a>", nullptr},
        {"Option<A, B>", nullptr},
        {"Option<3>", nullptr},
        {"Option<Item = E>", nullptr},
        {"Option", nullptr},
        {"Option<>", nullptr},
        {"Option(A)", nullptr},
        {"Option<E>::Assoc", nullptr},
        {"r#Option<E>", nullptr},
        {"&Option<E>", nullptr},
        {"(Option<E>)", nullptr},
        // A `$t:ty` fragment: an invisible group around the type, or the argument.
        {"\u00abOption<E>\u00bb", "E"},
        {"\u00ab\u00abOption<E>\u00bb\u00bb", "E"},
        {"Option<\u00abE\u00bb>", "E"},
        {"\u00ab&Option<E>\u00bb", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        TypeFixture f(c.ty);
        NoJoinHost host;
        Context cx{f.item, host};
        EXPECT_EQ(type_is_option(cx, f.ty(0)), c.unoptional != nullptr);
        EXPECT_EQ(test::norm(unoptional_type(cx, f.ty(0))),
                  test::norm(test::lex_source(c.unoptional ? c.unoptional : c.ty).tokens));
    }
}

TEST(ErrorImpl, HeaderAndEmptyBody) {
    for (const char* item :
         {"struct E;", "struct E(u8, String);", "enum E {}", "enum E { A, B(u8), C { code: u8 } }"}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(lines(Expansion(item).first_impl()), lines(R"(
            #[automatically_derived]
            impl ::quarvel::__private21::Error for E {}
        )"));
    }
}

// The source methods' bodies are held by the snapshot tests/data/source.expected.

TEST(ErrorImpl, InferredWhereClause) {
    struct Case {
        const char* item;
        const char* header;  // from `impl` to the body
    };
    const Case cases[] = {
        // Generic sources must be `'static` errors, transparent fields errors;
        // `Option` is looked through, other wrappers are bounded whole.
        {"struct E<T> { #[source] inner: Option<T> }", R"(
            impl<T> ::quarvel::__private21::Error for E<T>
            where
                T: ::quarvel::__private21::Error + 'static,
                Self: ::core::fmt::Debug + ::core::fmt::Display
        )"},
        {"struct E<T> { source: Box<T> }", R"(
            impl<T> ::quarvel::__private21::Error for E<T>
            where
                Box<T>: ::quarvel::__private21::Error + 'static,
                Self: ::core::fmt::Debug + ::core::fmt::Display
        )"},
        {"#[error(transparent)] struct E<T>(T);", R"(
            impl<T> ::quarvel::__private21::Error for E<T>
            where
                T: ::quarvel::__private21::Error,
                Self: ::core::fmt::Debug + ::core::fmt::Display
        )"},
        // Fields without type parameters and backtrace fields add nothing but
        // `Self`; the user's predicates come first.
        {"struct E<T> where T: Clone { source: Inner, #[backtrace] t: T }", R"(
            impl<T> ::quarvel::__private21::Error for E<T>
            where
                T: Clone,
                Self: ::core::fmt::Debug + ::core::fmt::Display
        )"},
        {"struct E<T> where T: Clone, { code: u8 }", R"(
            impl<T> ::quarvel::__private21::Error for E<T>
            where
                T: Clone,
                Self: ::core::fmt::Debug + ::core::fmt::Display
        )"},
        // Lifetimes and const parameters alone add nothing.
        {"struct E<'a, const N: usize> where [u8; N]: Sized { source: &'a Inner }", R"(
            impl<'a, const N: usize> ::quarvel::__private21::Error for E<'a, N>
            where
                [u8; N]: Sized
        )"},
        {"struct E<'a> { source: &'a Inner }", R"(
            impl<'a> ::quarvel::__private21::Error for E<'a>
        )"},
        // One collector for all variants: the bounds of one type merge, each
        // once, whichever variant asks first.
        {"enum E<T, U> { A(#[source] T), B { #[source] s: Option<T> }, #[error(transparent)] C(T), D(#[from] U) }", R"(
            impl<T, U> ::quarvel::__private21::Error for E<T, U>
            where
                T: ::quarvel::__private21::Error + 'static,
                U: ::quarvel::__private21::Error + 'static,
                Self: ::core::fmt::Debug + ::core::fmt::Display
        )"},
        {"enum E<T> { #[error(transparent)] A(T), B(#[source] T) }", R"(
            impl<T> ::quarvel::__private21::Error for E<T>
            where
                T: ::quarvel::__private21::Error + 'static,
                Self: ::core::fmt::Debug + ::core::fmt::Display
        )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(lines(Expansion(c.item).header()), lines(c.header));
    }
}

TEST(ErrorImpl, SourceSpans) {
    // Struct: the access is at the source span (the attribute, whose name
    // stands for it without span joining), `Option::as_ref(..)?` at the member; the
    // runtime's paths and `self` resolve at the call site.
    Expansion s("struct E {\n    #[source]\n    cause: Option<Inner>,\n}");
    size_t some_at = s.find("Some", s.find("source"));
    EXPECT_EQ(s.at(some_at), "call");
    EXPECT_EQ(s.at(some_at + 1), "call");  // `(`
    size_t arg = s.find("SourceArg", some_at);
    EXPECT_EQ(s.at(arg), "2:7");
    EXPECT_EQ(s.at_res(arg), "call");
    size_t self = s.find("self", arg);
    EXPECT_EQ(s.at(self), "2:7");
    EXPECT_EQ(s.at_res(self), "call");
    EXPECT_EQ(s.at(s.find("cause", self)), "3:5");
    EXPECT_EQ(s.at(s.find("as_ref", arg)), "3:5");
    EXPECT_EQ(s.at(s.find("?", arg)), "3:5");
    EXPECT_EQ(s.at(s.find("__quarvel_source")), "2:7");
    EXPECT_EQ(s.at_res(s.find("__quarvel_source")), "2:7");

    // Without an attribute the member is the source span.
    Expansion n("struct E {\n    source: Inner,\n}");
    EXPECT_EQ(n.at(n.find("__quarvel_source")), "2:5");

    // Enum: the binding is made here, the access is at the source span.
    Expansion e("enum E {\n    A(#[from] Inner),\n}");
    size_t access = e.find("source", e.find(">", e.find("match")));
    EXPECT_EQ(e.at(access), "call");
    EXPECT_EQ(e.at(e.find("__quarvel_source", access)), "2:9");

    // Transparent: the forwarding call is at the keyword, the private module
    // and the member are not; the path and `self` resolve at the call site.
    Expansion t("#[error(transparent)]\nstruct E(Inner);");
    size_t call = t.find("transparent_source");
    EXPECT_EQ(t.at(call - 8), "1:9");  // the leading `::`
    EXPECT_EQ(t.at_res(call - 8), "call");
    EXPECT_EQ(t.at(call - 3), "call");  // __private21
    size_t this_at = t.find("self", call);
    EXPECT_EQ(t.at(this_at), "1:9");
    EXPECT_EQ(t.at_res(this_at), "call");
    EXPECT_EQ(t.at(t.find("0", call)), "call");
    EXPECT_EQ(t.at(t.find("__quarvel_transparent", call)), "1:9");
    EXPECT_EQ(t.at_res(t.find("__quarvel_transparent", call)), "1:9");

    // The binding a transparent variant forwards is the pattern's own.
    Expansion v("enum E {\n    #[error(transparent)]\n    A(Inner),\n}");
    size_t use = v.find("transparent", v.find("SourceArg", v.find("match")));
    EXPECT_EQ(v.at(use), "2:13");
    EXPECT_EQ(v.at_res(use), "call");
}

TEST(ErrorImpl, SourceLevelsFollowTheWrittenPointers) {
    // A type that shows at most one pointer (a reference or a path type of
    // one type argument, inside an optional source's `Option`) goes through
    // `SourceArg`; one that shows more through `source_levels`, with a level
    // per pointer shown and three for pointers no type shows.
    struct Case {
        const char* ty;
        const char* levels;  // nullptr: `SourceArg`
    };
    const Case cases[] = {
        {"Inner", nullptr},
        {"Option<Inner>", nullptr},
        {"Box<dyn Error + Send>", nullptr},
        {"Cow<'static, Inner>", nullptr},
        {"Either<Box<Inner>, Box<Inner>>", nullptr},
        {"Option<Box<Box<dyn Error>>>", "((((((),),),),),)"},
        {"Arc<Rc<Box<Box<Inner>>>>", "((((((((),),),),),),),)"},
        {"&'static (Box<dyn Error>)", "((((((),),),),),)"},
        {"Box<Box<[Inner; 2]>>", "((((((),),),),),)"},
        {"Rc<Arc<Either<Box<Inner>, Inner>>>", "((((((),),),),),)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        Expansion e(std::string("struct E {\n    #[source]\n    cause: ") + c.ty + ",\n}");
        std::string body;
        for (char ch : test::norm(e.method("source")))
            if (ch != ' ') body.push_back(ch);
        std::string want =
            c.levels ? std::string("source_levels::<") + c.levels + ",_>(" : std::string("SourceArg{field:");
        EXPECT_NE(body.find(want), std::string::npos) << body;
    }
}

TEST(Provide, StructBodies) {
    struct Case {
        const char* item;
        const char* provide;  // the runtime's `provide!` call
    };
    const Case cases[] = {
        {"struct E { source: Inner, backtrace: Backtrace }", R"(
            provide! { self request {
                use ::quarvel::__private21::QuarvelProvide as _;
                self.source.quarvel_provide(request);
                ::quarvel::__private21::provide_backtrace(request, ::quarvel::__private21::BacktraceArg::new(&self.backtrace).__quarvel_backtrace());
            } }
        )"},
        {"struct E { #[backtrace] backtrace: Option<Backtrace> }", R"(
            provide! { self request {
                ::quarvel::__private21::provide_backtrace(request, ::quarvel::__private21::BacktraceArg::new(&self.backtrace).__quarvel_backtrace());
            } }
        )"},
        {"struct E(#[backtrace] Arc<Backtrace>, u8);", R"(
            provide! { self request {
                ::quarvel::__private21::provide_backtrace(request, ::quarvel::__private21::BacktraceArg::new(&self.0).__quarvel_backtrace());
            } }
        )"},
        {"struct E { #[backtrace] #[source] inner: Inner }", R"(
            provide! { self request {
                use ::quarvel::__private21::QuarvelProvide as _;
                self.inner.quarvel_provide(request);
            } }
        )"},
        {"struct E { #[source] inner: Option<Inner>, #[backtrace] trace: Option<Backtrace> }", R"(
            provide! { self request {
                use ::quarvel::__private21::QuarvelProvide as _;
                if let ::core::option::Option::Some(source) = &self.inner {
                    source.quarvel_provide(request);
                }
                ::quarvel::__private21::provide_backtrace(request, ::quarvel::__private21::BacktraceArg::new(&self.trace).__quarvel_backtrace());
            } }
        )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Expansion e(c.item);
        std::string impl = e.error_impl();
        // The last item of the implementation, through the runtime's path.
        EXPECT_EQ(impl.rfind("} } }"), impl.size() - 5);
        EXPECT_NE(impl.find(test::norm("::quarvel::__private21::provide!") + " {"), std::string::npos);
        EXPECT_EQ(lines(e.provide()), lines(c.provide));
    }
}

TEST(Provide, AbsentWithoutABacktraceField) {
    for (const char* item : {"struct E { source: Inner }", "enum E { A(#[source] Inner), B }"}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(Expansion(item).error_impl().find("provide"), std::string::npos);
    }
}

TEST(Provide, EnumArms) {
    Expansion e(
        "enum E {\n"
        "    Both { source: Inner, backtrace: Backtrace },\n"
        "    Marked { source: Inner, #[backtrace] trace: Option<Backtrace> },\n"
        "    Same(#[backtrace] #[source] Option<Inner>),\n"
        "    Alone(Backtrace),\n"
        "    Neither(u8),\n"
        "}");
    // Found by type beside a source, a backtrace is forwarded to and then
    // offered; marked apart from the source, only offered; the source itself,
    // only forwarded to.
    EXPECT_EQ(lines(e.provide()), lines(R"(
        provide! { self request {
            match self {
                E::Both { backtrace: backtrace, source: source, .. } => {
                    use ::quarvel::__private21::QuarvelProvide as _;
                    source.quarvel_provide(request);
                    ::quarvel::__private21::provide_backtrace(request, ::quarvel::__private21::BacktraceArg::new(backtrace).__quarvel_backtrace());
                }
                E::Marked { trace: backtrace, .. } => {
                    ::quarvel::__private21::provide_backtrace(request, ::quarvel::__private21::BacktraceArg::new(backtrace).__quarvel_backtrace());
                }
                E::Same { 0: source, .. } => {
                    use ::quarvel::__private21::QuarvelProvide as _;
                    if let ::core::option::Option::Some(source) = source {
                        source.quarvel_provide(request);
                    }
                }
                E::Alone { 0: backtrace, .. } => {
                    ::quarvel::__private21::provide_backtrace(request, ::quarvel::__private21::BacktraceArg::new(backtrace).__quarvel_backtrace());
                }
                E::Neither { .. } => {}
            }
        } }
    )"));
}

TEST(Provide, ABacktraceThatIsAlsoTheSourceByTypeIsBoundOnce) {
    // A source whose type is named `Backtrace` is the backtrace field too; the
    // arm must not bind the field twice.
    Expansion e("enum E { A { source: my::Backtrace } }");
    EXPECT_EQ(lines(e.provide()), lines(R"(
        provide! { self request {
            match self {
                E::A { source: source, .. } => {
                    use ::quarvel::__private21::QuarvelProvide as _;
                    source.quarvel_provide(request);
                }
            }
        } }
    )"));
}

TEST(Provide, ForwardingIsAtTheSourceMember) {
    // Reported at the member; paths, `self` and the binding resolve at the
    // call site, like the `self` and `request` of the method.
    Expansion s("struct E {\n    source: Option<Inner>,\n    backtrace: Backtrace,\n}");
    size_t call = s.find("provide");
    EXPECT_EQ(s.at(s.find("self", call)), "call");
    EXPECT_EQ(s.at(s.find("request", call)), "call");
    size_t forward = s.find("if", call);
    for (size_t i = forward; i < s.out.next(s.find("{", forward)); ++i) {
        std::string tok = s.out.range_to_string(TokenRange::of(TokenId(i)));
        SCOPED_TRACE(tok);
        bool member = s.out.range_to_string(token_range(i - 1, i)) == ".";
        bool resolved_here = tok == ":" || tok == "core" || tok == "option" || tok == "Option" || tok == "Some" ||
                             (tok == "source" && !member) || tok == "self";
        if (tok == "request") {
            EXPECT_EQ(s.at(i), "call");
        } else {
            EXPECT_EQ(s.at(i), "2:5");
            EXPECT_EQ(s.at_res(i), resolved_here ? "call" : "2:5");
        }
    }
    EXPECT_EQ(s.at(s.find("self", s.find("provide_backtrace"))), "call");

    Expansion e("enum E {\n    A { backtrace: Backtrace, source: Inner },\n}");
    size_t binding = e.find("source", e.find("QuarvelProvide"));
    EXPECT_EQ(e.at(binding), "call");
    EXPECT_EQ(e.at(binding + 1), "2:31");  // `.`
    EXPECT_EQ(e.at(binding + 2), "2:31");  // quarvel_provide
}

TEST(BacktraceAssertion, OnlyForAMarkedFieldThatIsNotTheSource) {
    struct Case {
        const char* item;
        const char* assertion;  // the last item of the output; "" when there is none
    };
    const Case cases[] = {
        {"struct E { #[backtrace] trace: String }", R"(
            const _: () = {
                trait __BacktraceFields {
                    fn backtrace_fields();
                }
                impl __BacktraceFields for E {
                    fn backtrace_fields() {
                        <String as ::quarvel::__private21::BacktraceField>::assert_field();
                    }
                }
            };
        )"},
        // The item's generics and where clause, for types that name them; an
        // impl for the item, where `Self` is the item and every parameter is
        // used.
        {"struct E<'a, T: Tr, const N: usize> where T: Clone, Self: Send { source: T, #[backtrace] trace: &'a [T; N] }",
         R"(
            const _: () = {
                trait __BacktraceFields {
                    fn backtrace_fields();
                }
                impl<'a, T: Tr, const N: usize> __BacktraceFields for E<'a, T, N>
                where
                    T: Clone,
                    Self: Send
                {
                    fn backtrace_fields() {
                        <&'a [T; N] as ::quarvel::__private21::BacktraceField>::assert_field();
                    }
                }
            };
        )"},
        {"enum E { A(#[backtrace] Bt), B { #[backtrace] t: Option<Bt> }, C(#[backtrace] #[source] Inner), D(u8) }", R"(
            const _: () = {
                trait __BacktraceFields {
                    fn backtrace_fields();
                }
                impl __BacktraceFields for E {
                    fn backtrace_fields() {
                        <Bt as ::quarvel::__private21::BacktraceField>::assert_field();
                        <Option<Bt> as ::quarvel::__private21::BacktraceField>::assert_field();
                    }
                }
            };
        )"},
        // The source is only forwarded to; a field found by its type's name
        // is left to what uses it.
        {"struct E { #[backtrace] #[source] inner: Inner }", ""},
        {"struct E { #[backtrace] source: Inner }", ""},
        {"enum E { A(#[from] #[backtrace] Inner) }", ""},
        {"struct E { source: Inner, backtrace: Backtrace }", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Expansion e(c.item);
        TokenStream last;
        for (size_t i = 0; i < e.out.size(); i = e.out.next(i))
            if (e.out.range_to_string(TokenRange::of(TokenId(i))) == "const")
                last = Expansion::part(e.out, i, e.out.size());
        EXPECT_EQ(lines(last), lines(c.assertion));
    }

    // A wrong type is reported at the field's type.
    Expansion s("struct E {\n    #[backtrace]\n    trace: String,\n}");
    EXPECT_EQ(s.at(s.find("String", s.find("__BacktraceFields"))), "3:12");
}

TEST(From, Conversions) {
    struct Case {
        const char* item;
        const char* from;  // every conversion, in order
    };
    const Case cases[] = {
        {"struct E { source: Inner }", ""},
        {"struct E(#[from] Inner);", R"(
            #[automatically_derived]
            impl ::core::convert::From<Inner> for E {
                fn from(source: Inner) -> Self { E { 0: source, } }
            }
        )"},
        {"struct E { #[from] source: Option<Inner>, #[backtrace] backtrace: Option<Backtrace> }", R"(
            #[automatically_derived]
            impl ::core::convert::From<Inner> for E {
                fn from(source: Inner) -> Self {
                    E {
                        source: ::core::option::Option::Some(source),
                        backtrace: ::core::option::Option::Some(::quarvel::__private21::Backtrace::capture()),
                    }
                }
            }
            const _: () = {
                trait __BacktraceFields {
                    fn backtrace_fields();
                }
                impl __BacktraceFields for E {
                    fn backtrace_fields() {
                        <Option<Backtrace> as ::quarvel::__private21::BacktraceField>::assert_field();
                    }
                }
            };
        )"},
        {"struct E { #[from] e: Option<Option<Utf8Error>> }", R"(
            #[automatically_derived]
            impl ::core::convert::From<Option<Utf8Error>> for E {
                fn from(source: Option<Utf8Error>) -> Self { E { e: ::core::option::Option::Some(source), } }
            }
        )"},
        // The from field that is the backtrace too is set once.
        {"struct E { #[from] #[backtrace] inner: Inner }", R"(
            #[automatically_derived]
            impl ::core::convert::From<Inner> for E {
                fn from(source: Inner) -> Self { E { inner: source, } }
            }
        )"},
        // Generics and the user's where clause as written, nothing inferred.
        {"struct E<'a, T: Tr> where T: Clone { #[from] source: Box<dyn Tr<T> + 'a> }", R"(
            #[automatically_derived]
            impl<'a, T: Tr> ::core::convert::From<Box<dyn Tr<T> + 'a>> for E<'a, T>
            where
                T: Clone
            {
                fn from(source: Box<dyn Tr<T> + 'a>) -> Self { E { source: source, } }
            }
        )"},
        {"enum E<T> { A(#[from] T, Backtrace), B(u8), C { #[from] c: Inner } }", R"(
            #[automatically_derived]
            impl<T> ::core::convert::From<T> for E<T> {
                fn from(source: T) -> Self {
                    E::A {
                        0: source,
                        1: ::core::convert::From::from(::quarvel::__private21::Backtrace::capture()),
                    }
                }
            }
            #[automatically_derived]
            impl<T> ::core::convert::From<Inner> for E<T> {
                fn from(source: Inner) -> Self { E::C { c: source, } }
            }
        )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(lines(Expansion(c.item).rest()), lines(c.from));
    }
}

// Each `#[allow]` of the output, in order, with the impl it stands before.
std::vector<std::string> allows(const Expansion& e) {
    std::vector<std::string> out;
    const TokenStream& ts = e.out;
    for (size_t i = 0; i + 2 < ts.size(); ++i) {
        if (!ts[i].is_punct('#') || !ts[i + 1].is_open(Delim::Bracket) || ts.text(TokenId(i + 2)) != "allow") continue;
        size_t after = ts.next(i + 1);
        while (after < ts.size() && ts[after].is_punct('#')) after = ts.next(after + 1);
        size_t end = after;
        while (end < ts.size() && !ts[end].is_open(Delim::Brace)) end = ts.next(end);
        out.push_back(ts.range_to_string(token_range(i + 1, ts.next(i + 1))) + " " +
                      ts.range_to_string(token_range(after, end)));
    }
    return out;
}

TEST(Lints, AllowedOnlyWhereTheItemsCodeCanRaiseThem) {
    struct Case {
        const char* item;
        std::vector<std::string> allows;
    };
    const Case cases[] = {
        // Names of every kind, a source, a conversion, a backtrace, lifetimes:
        // nothing the generated code raises.
        {"#[error(\"{code} {r#type} {x_} {a1}\")] struct E<'a> { code: u8, r#type: &'a str, x_: u8, a1: u8, "
         "#[source] s: Inner, backtrace: Backtrace }",
         {}},
        {"enum E<'a> { #[error(\"{0}\")] A(#[from] Inner), #[error(transparent)] B(&'a Inner), #[error(\"{x}\")] C { "
         "x: u8 } }",
         {}},
        // A deprecated field, variant or item, or an item that allows using
        // one, whose types the impls copy: every impl of the item.
        {"#[error(\"{old}\")] struct E { #[deprecated] old: u8, #[backtrace] b: Backtrace }",
         {"[allow(deprecated)] impl ::quarvel::__private21::Error for E",
          "[allow(deprecated)] impl ::core::fmt::Display for E", "[allow(deprecated)] const _: () ="}},
        {"enum E { #[deprecated] #[error(\"a\")] A(#[from] Inner) }",
         {"[allow(deprecated)] impl ::quarvel::__private21::Error for E",
          "[allow(deprecated)] impl ::core::fmt::Display for E",
          "[allow(deprecated)] impl ::core::convert::From<Inner> for E"}},
        {"#[allow(deprecated)] #[error(transparent)] struct E(Old);",
         {"[allow(deprecated)] impl ::quarvel::__private21::Error for E",
          "[allow(deprecated)] impl ::core::fmt::Display for E"}},
        // A field whose locals (`__display__hidden`) are not snake case: the
        // display impl only.
        {"#[error(\"{_hidden}\")] struct E { _hidden: u8 }",
         {"[allow(non_snake_case)] impl ::core::fmt::Display for E"}},
        {"enum E { #[error(\"a\")] A { nonSnake: u8 }, #[error(\"b\")] B { a__b: u8 } }",
         {"[allow(non_snake_case)] impl ::core::fmt::Display for E"}},
        // Whose case the lint reads through Unicode tables.
        {"#[error(\"x\")] struct E { \u00e9t\u00e9: u8 }", {"[allow(non_snake_case)] impl ::core::fmt::Display for E"}},
        {"#[deprecated] #[error(\"x\")] struct E { _x: u8 }",
         {"[allow(deprecated)] impl ::quarvel::__private21::Error for E",
          "[allow(deprecated, non_snake_case)] impl ::core::fmt::Display for E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<std::string> want;
        for (const std::string& a : c.allows) want.push_back(test::norm("#" + a).substr(1));
        std::vector<std::string> got;
        for (const std::string& a : allows(Expansion(c.item))) got.push_back(test::norm("#" + a).substr(1));
        EXPECT_EQ(got, want);
    }
}

TEST(From, SpansPointAtTheFromAttribute) {
    // A deprecated field, for the lint list.
    Expansion e(
        "struct E<'a> {\n    #[from]\n    source: Box<dyn Tr + 'a>,\n    #[deprecated] backtrace: Backtrace,\n}");
    size_t allow = e.find("allow", e.first_impl().size());
    EXPECT_EQ(e.at(allow - 2), "call");  // the lint list's `#`
    EXPECT_EQ(e.at(allow + 2), "call");  // deprecated
    size_t derived = e.find("automatically_derived", allow);
    EXPECT_EQ(e.at(derived - 2), "2:7");  // its `#`
    EXPECT_EQ(e.at(derived), "2:7");
    size_t impl = e.find("impl", derived);
    EXPECT_EQ(e.at(impl), "2:7");
    EXPECT_EQ(e.at(impl + 1), "1:9");  // `<` of the item's generics
    EXPECT_EQ(e.at_res(impl), "2:7");
    // The trait's path and the parameter resolve at the call site.
    size_t from = e.find("From", impl);
    EXPECT_EQ(e.at(from), "2:7");
    EXPECT_EQ(e.at_res(from), "call");
    EXPECT_EQ(e.at_res(from - 6), "call");  // the leading `::`
    EXPECT_EQ(e.at(e.find("for", impl)), "2:7");
    size_t fn = e.find("fn", impl);
    EXPECT_EQ(e.at(fn), "call");
    EXPECT_EQ(e.at(fn + 3), "2:7");  // the parameter `source`
    EXPECT_EQ(e.at_res(fn + 3), "call");
    EXPECT_EQ(e.at(e.find("Self", fn)), "call");
    size_t init = e.find("source", e.find("Self", fn));
    EXPECT_EQ(e.at(init), "3:5");      // the member
    EXPECT_EQ(e.at(init + 2), "2:7");  // the value
    EXPECT_EQ(e.at_res(init + 2), "call");
    EXPECT_EQ(e.at(e.find("capture", init)), "call");
}

TEST(Output, ErrorThenDisplayThenConversionsInVariantOrder) {
    struct Case {
        const char* item;
        Vec<const char*> order;  // the headers, in output order
    };
    const Case cases[] = {
        {"#[error(\"x\")] struct E(#[from] A);",
         {"::quarvel::__private21::Error for E", "::core::fmt::Display for E", "From<A> for E"}},
        {"enum E { #[error(\"c\")] C(#[from] C), #[error(\"b\")] B, #[error(\"a\")] A(#[from] A) }",
         {"::quarvel::__private21::Error for E", "::core::fmt::Display for E", "From<C> for E", "From<A> for E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::string text = Expansion(c.item).text();
        size_t last = 0;
        for (const char* header : c.order) {
            size_t at = text.find(test::norm(header));
            ASSERT_NE(at, std::string::npos) << header;
            EXPECT_LE(last, at) << header;
            last = at;
        }
    }
}

TEST(FromInitializer, PositionalMembersAndBacktrace) {
    TokenStream ts = lex_fixed("struct S(Inner, Option<Backtrace>);");
    auto item = syntax::parse_derive_input(ts);
    ASSERT_TRUE(item.ok());
    NoJoinHost host;
    Context cx{item.value(), host};
    auto input = test::build_model(cx);
    ASSERT_TRUE(input.ok());
    const Vec<Field>& fields = input.value().strukt->fields;
    Ident var{"value", false, Span::call_site()};
    EXPECT_EQ(
        test::norm(from_initializer(cx, fields[0], &fields[1], var)),
        test::norm("{ 0: value, 1: ::core::option::Option::Some(::quarvel::__private21::Backtrace::capture()), }"));
    EXPECT_EQ(test::norm(from_initializer(cx, fields[1], nullptr, var)),
              test::norm("{ 1: ::core::option::Option::Some(value), }"));
}

}  // namespace
}  // namespace qv
