#include <gtest/gtest.h>

#include "derive/model/scope.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

// Whether the type of the single field of `struct S<generics> { f: ty }`
// mentions one of the struct's type parameters.
bool mentions(const std::string& generics, const std::string& ty) {
    TokenStream ts = lex_fixed("struct S" + generics + " { f: " + ty + " }");
    auto item = syntax::parse_derive_input(ts);
    EXPECT_TRUE(item.ok()) << item.error().messages()[0].text;
    if (!item.ok()) return false;
    NoJoinHost host;
    Context cx{item.value(), host};
    ParamsInScope scope(cx, item.value().generics);
    return scope.intersects(cx, item.value().fields.list.at(0).ty);
}

TEST(ParamsInScope, WhichTypesMentionATypeParameter) {
    struct Case {
        const char* ty;
        bool mentions;
    };
    const Case cases[] = {
        {"T", true},
        {"T::Output", true},
        {"<T as Tr>::Output", true},
        {"<T>::Output", true},
        {"<Vec<T> as Tr>::Output", true},  // into the qualified self
        {"<u8 as Tr<T>>::Output", false},  // the trait of a qualified path is not looked at
        {"Vec<T>", true},
        {"Option<Box<T>>", true},
        {"HashMap<K, V>", true},
        {"HashMap<u8, V>", true},
        {"std::vec::Vec<T>", true},
        {"a::<u8>::B<T>", true},  // arguments of every segment
        {"Vec<'a, T>", true},
        {"Vec<'a>", false},
        {"Vec<u8>", false},
        {"u8", false},
        {"other::T", false},  // only the first segment is a parameter
        {"::T", true},
        {"T<u8>", false},  // the first segment carries arguments
        {"T<U>", true},    // ...but its arguments are still walked
        {"&T", true},
        {"&'a mut T", true},
        {"&'a u8", false},
        {"*const T", true},
        {"[T; 4]", true},
        {"[u8; N]", false},  // an array length is no type
        {"[T]", true},
        {"(u8, Vec<U>, bool)", true},
        {"(u8, bool)", false},
        {"()", false},
        {"(T,)", true},
        {"(T)", true},
        {"&[(u8, &'a T); 2]", true},
        {"fn(T) -> T", false},
        {"dyn Tr<T>", false},
        {"impl Tr<T>", false},
        {"Box<dyn Fn(T)>", false},
        {"Box<dyn Iterator<Item = T>>", false},
        {"Foo<Item = T>", false},  // associated-type bindings are skipped
        {"Foo<Item: Tr<T>>", false},
        {"Fn(T) -> U", false},  // parenthesised arguments are not walked
        {"Foo<{ T }>", false},
        {"m!(T)", false},
        {"!", false},
        {"_", false},
        {"N", false},  // a const parameter
        {"Vec<N>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        EXPECT_EQ(mentions("<'a, T, U, K, V, const N: usize>", c.ty), c.mentions);
    }
}

TEST(ParamsInScope, OnlyTypeParametersAreCollected) {
    EXPECT_FALSE(mentions("<'a, const T: usize>", "T"));
    EXPECT_FALSE(mentions("", "T"));
    EXPECT_TRUE(mentions("<'a, X: Clone = u8, T>", "T"));  // any position, bounds and defaults allowed
    EXPECT_TRUE(mentions("<T> where T: Clone", "Vec<T>"));
}

TEST(ParamsInScope, TypeFromAMacroVariable) {
    // `struct S<T> { f: «&T» }`, as a `$t:ty` holding `&T` is delivered.
    Span s = Span::call_site();
    TokenStream ts = lex_fixed("struct S<T>");
    ts.open(Delim::Brace, s);
    ts.push_ident("f", s);
    ts.push_punct(':', false, s);
    ts.open(Delim::None, s);
    ts.append(lex_fixed("&T"));
    ts.close();
    ts.close();
    auto item = syntax::parse_derive_input(ts);
    ASSERT_TRUE(item.ok()) << item.error().messages()[0].text;
    NoJoinHost host;
    Context cx{item.value(), host};
    ParamsInScope scope(cx, item.value().generics);
    EXPECT_TRUE(scope.intersects(cx, item.value().fields.list.at(0).ty));
}

// A reference to a slice of one-element tuples of boxes, nested as deep as
// the parser accepts.
std::string deep_type(const char* inner) {
    std::string ty = inner;
    for (int i = 0; i < (syntax::kMaxDepth - 8) / 4; ++i) ty = "&'a [(Box<" + ty + ">,)]";
    return ty;
}

// On a thread with the stack the parser is held to.
TEST(ParamsInScope, DeepNestingIsWalkedWithoutRecursion) {
    bool with_param = false, without = true;
    ASSERT_TRUE(test::run_on_stack((size_t{4} << 20) * test::kSanitizerStackFactor, [&] {
        with_param = mentions("<'a, T>", deep_type("T"));
        without = mentions("<'a, T>", deep_type("u8"));
    }));
    EXPECT_TRUE(with_param);
    EXPECT_FALSE(without);
}

}  // namespace
}  // namespace qv
