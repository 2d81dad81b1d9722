#include <gtest/gtest.h>

#include "derive/generics.hpp"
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
        {"&T", false},
        {"&'a T", false},
        {"*const T", false},
        {"[T; 4]", false},
        {"[T]", false},
        {"(T, U)", false},
        {"(T)", false},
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

TEST(ParamsInScope, DeepNestingIsWalkedWithoutRecursion) {
    std::string ty = "T";
    for (int i = 0; i < 150; ++i) ty = "Box<" + ty + ">";
    EXPECT_TRUE(mentions("<T>", ty));
}

}  // namespace
}  // namespace qv
