#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tt/base.hpp"

namespace qv {
namespace {

// Opt converts values the way std::optional does: the same conversions
// exist, and the implicit ones are the same.
template <class T, class U>
constexpr bool converts_like_std = std::is_constructible_v<Opt<T>, U> ==
                                   std::is_constructible_v<std::optional<T>, U>&& std::is_convertible_v<U, Opt<T>> ==
                                   std::is_convertible_v<U, std::optional<T>>;

static_assert(converts_like_std<std::string, const char*>);       // implicit
static_assert(converts_like_std<std::string, std::string_view>);  // explicit only
static_assert(converts_like_std<bool, int>);
static_assert(converts_like_std<long, int>);
static_assert(converts_like_std<int, std::string>);  // neither

// std::optional converts between optionals, keeping an empty one empty.
// Opt refuses instead of going through the value type's own conversion:
// `bool` is constructible from an Opt through `explicit operator bool`.
static_assert(!std::is_constructible_v<Opt<bool>, Opt<int>>);
static_assert(!std::is_constructible_v<Opt<bool>, const Opt<int>&>);
static_assert(!std::is_constructible_v<Opt<long>, Opt<int>>);

template <class T, class U>
void expect_like_std(const char* what, const U& from) {
    SCOPED_TRACE(what);
    Opt<T> mine(from);
    std::optional<T> theirs(from);
    ASSERT_EQ(mine.has_value(), theirs.has_value());
    if (theirs) {
        EXPECT_EQ(*mine, *theirs);
    }
}

TEST(Opt, ConvertsValuesLikeStdOptional) {
    expect_like_std<bool>("bool from 0", 0);
    expect_like_std<bool>("bool from 2", 2);
    expect_like_std<long>("long from int", -7);
    expect_like_std<std::string>("string from const char*", "abc");
    expect_like_std<std::string>("string from string_view", std::string_view("ab\0c", 4));
    expect_like_std<std::string>("string from an empty string", std::string());
}

TEST(Opt, CopiesAndMovesKeepEmptiness) {
    for (Opt<bool> from : {Opt<bool>(), Opt<bool>(false), Opt<bool>(true), Opt<bool>(nullopt)}) {
        Opt<bool> copy(from);
        EXPECT_EQ(copy.has_value(), from.has_value());
        EXPECT_EQ(copy, from);
        Opt<bool> moved(std::move(copy));
        EXPECT_EQ(moved, from);
        Opt<bool> assigned(true);
        assigned = from;
        EXPECT_EQ(assigned, from);
    }
}

// fill writes a value of one repeated byte as bytes, any other element by
// element; both give n copies of the value.
TEST(Vec, FillGivesCopiesOfAnyValue) {
    struct Pair {
        uint16_t a, b;
        bool operator==(const Pair&) const = default;
    };
    for (size_t n : {0u, 1u, 7u}) {
        Vec<uint8_t> bytes = {9, 9, 9};
        bytes.fill(n, 0);
        EXPECT_EQ(bytes.size(), n);
        for (uint8_t b : bytes) EXPECT_EQ(b, 0);
        Vec<uint32_t> words;
        words.fill(n, UINT32_MAX);
        for (uint32_t w : words) EXPECT_EQ(w, UINT32_MAX);
        words.fill(n, 0x01020304u);
        for (uint32_t w : words) EXPECT_EQ(w, 0x01020304u);
        Vec<Pair> pairs;
        pairs.fill(n, Pair{1, 1});  // bytes 01 00 01 00: not one repeated byte
        ASSERT_EQ(pairs.size(), n);
        for (const Pair& p : pairs) EXPECT_EQ(p, (Pair{1, 1}));
    }
}

}  // namespace
}  // namespace qv
