#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tt/base.hpp"
#include "tt/fail.hpp"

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

// A value that holds an optional of its own kind, with texts on the heap, so
// that a read of a destroyed part is a use after free under ASan.
struct Tree {
    std::string label;
    std::vector<Opt<Tree>> kids;
};

Tree tree(const std::string& label, std::vector<Opt<Tree>> kids = {}) {
    return Tree{label + std::string(40, '.'), kids};
}

// Assignments whose source is a part of the target's own value: the part is
// read before the value it lives in goes.
TEST(Opt, AssignsFromAPartOfItsOwnValue) {
    const std::pair<const char*, std::function<void(Opt<Tree>&)>> cases[] = {
        {"copy", [](Opt<Tree>& t) { t = t->kids[0]; }},
        {"move", [](Opt<Tree>& t) { t = std::move(t->kids[0]); }},
        {"a value", [](Opt<Tree>& t) { t = *t->kids[0]; }},
        {"a value by move", [](Opt<Tree>& t) { t = std::move(*t->kids[0]); }},
    };
    for (const auto& [name, assign] : cases) {
        Opt<Tree> t = tree("root", {tree("kid", {tree("grandkid")})});
        assign(t);
        ASSERT_TRUE(t.has_value()) << name;
        EXPECT_EQ(t->label, tree("kid").label) << name;
        ASSERT_EQ(t->kids.size(), 1u) << name;
        EXPECT_EQ(t->kids[0]->label, tree("grandkid").label) << name;
    }
    Opt<Tree> t = tree("root", {Opt<Tree>()});
    t = t->kids[0];  // an empty part empties the whole
    EXPECT_FALSE(t.has_value());
}

// An element that counts the live ones and throws from its copy once a
// budget of copies is spent.
struct Counted {
    static inline int live = 0;
    static inline int copies_left = 1 << 30;
    std::string text;

    explicit Counted(std::string t) : text(std::move(t)) { ++live; }
    Counted(const Counted& o) : text(o.text) {
        if (copies_left-- == 0) throw 1;
        ++live;
    }
    Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};

// A copy that throws partway (at every copy an operation makes, the
// initializer list's own included) leaves no element alive that no vector holds,
// no buffer behind (LeakSanitizer), and the target as it was.
TEST(Vec, CopiesThatThrowLeaveNothingBehind) {
    const std::pair<const char*, std::function<void(Vec<Counted>&, const Vec<Counted>&)>> cases[] = {
        {"copy constructor", [](Vec<Counted>&, const Vec<Counted>& from) { Vec<Counted> copy(from); }},
        {"copy assignment", [](Vec<Counted>& to, const Vec<Counted>& from) { to = from; }},
        {"initializer list",
         [](Vec<Counted>&, const Vec<Counted>& from) {
             Vec<Counted> v{from[0], from[1], from[2]};
         }},
        {"assign", [](Vec<Counted>& to, const Vec<Counted>& from) { to.assign(from.begin(), from.end()); }},
        {"push_back with room",
         [](Vec<Counted>& to, const Vec<Counted>& from) {
             to.reserve(to.size() + 1);
             to.push_back(from[0]);
         }},
        {"push_back that grows",
         [](Vec<Counted>& to, const Vec<Counted>& from) {
             while (to.size() < 4) to.push_back(Counted("filler"));  // the capacity of a first buffer
             to.push_back(from[0]);
         }},
    };
    for (const auto& [name, op] : cases) {
        for (int budget = 0; budget < 7; ++budget) {
            Vec<Counted> from;
            for (const char* t : {"first element, long enough for the heap", "second", "third"})
                from.push_back(Counted(t));
            Vec<Counted> to;
            to.push_back(Counted("kept"));
            const int live_before = Counted::live;
            const size_t size_before = to.size();
            Counted::copies_left = budget;
            bool threw = false;
            try {
                op(to, from);
            } catch (int) {
                threw = true;
            }
            Counted::copies_left = 1 << 30;
            if (!threw) continue;  // the budget outlasted this operation's copies
            SCOPED_TRACE(testing::Message() << name << ", throwing at copy " << budget);
            EXPECT_EQ(Counted::live, live_before + static_cast<int>(to.size() - size_before));
            ASSERT_GE(to.size(), 1u);
            EXPECT_EQ(to[0].text, "kept");
        }
    }
    EXPECT_EQ(Counted::live, 0);
}

// The range of assign may be the vector's own: its elements are read before
// the old ones go.
TEST(Vec, AssignsFromItsOwnRange) {
    const std::vector<std::string> texts = {"a text long enough for the heap", "b", "c"};
    const std::pair<size_t, size_t> ranges[] = {{0, 3}, {1, 3}, {0, 2}, {1, 2}, {3, 3}};
    for (const auto& [b, e] : ranges) {
        Vec<std::string> v;
        for (const std::string& t : texts) v.push_back(t);
        v.assign(v.begin() + b, v.begin() + e);
        EXPECT_EQ(std::vector<std::string>(v.begin(), v.end()),
                  std::vector<std::string>(texts.begin() + b, texts.begin() + e))
            << b << ".." << e;
    }
}

TEST(Vec, ChecksSizesAndTheLastElement) {
    Vec<uint8_t> bytes = {1};
    EXPECT_THROW(bytes.reserve(size_t(UINT32_MAX) + 1), Fail);
    EXPECT_THROW(bytes.fill(size_t(UINT32_MAX) + 1, 0), Fail);
    // Read at run time: an optimizer that saw them would warn of the copies
    // they stand for, which the checks never let happen.
    volatile size_t past = UINT32_MAX;  // one past the limit with the element there
    volatile size_t wraps = SIZE_MAX;   // a sum that wraps
    EXPECT_THROW(bytes.append(bytes.data(), past), Fail);
    EXPECT_THROW(bytes.append(bytes.data(), wraps), Fail);
    EXPECT_EQ(bytes.size(), 1u);
    EXPECT_EQ(Vec<uint64_t>::max_size(), UINT32_MAX < SIZE_MAX / 8 ? UINT32_MAX : SIZE_MAX / 8);
    bytes.pop_back();
    EXPECT_THROW(bytes.pop_back(), Fail);
    EXPECT_TRUE(bytes.empty());
    bytes.push_back(2);  // still usable
    EXPECT_EQ(bytes.at(0), 2);
    EXPECT_THROW(bytes.at(1), Fail);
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

TEST(Base, FindRangeFindsTheRangeHoldingAValue) {
    struct Range {
        uint32_t lo, hi;
    };
    static constexpr Range table[] = {{2, 4}, {7, 7}, {10, 12}};
    // Per value 0 to 13, the range that holds it, or -1.
    const int expected[] = {-1, -1, 0, 0, 0, -1, -1, 1, -1, -1, 2, 2, 2, -1};
    for (uint32_t c = 0; c < 14; ++c) {
        SCOPED_TRACE(c);
        const Range* r = find_range(table, c);
        EXPECT_EQ(r ? r - table : -1, expected[c]);
    }
}

}  // namespace
}  // namespace qv
