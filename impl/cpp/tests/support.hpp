// Helpers shared by the unit tests.
#pragma once

#include <pthread.h>
#include <string>

#include "derive/context.hpp"
#include "derive/model/model.hpp"
#include "syntax/tree.hpp"
#include "tools/str_io.hpp"
#include "tt/base.hpp"
#include "tt/host.hpp"
#include "tt/lexer.hpp"
#include "tt/tt.hpp"

namespace qv::test {

// Source text lexed with one span handle per token, for span checks.
struct Source {
    TokenStream tokens;
    Vec<SourceRange> positions;
    // "line:col" of a span's location, "call" for the call site.
    std::string at(Span s) const;
    std::string at_res(Span s) const;
};

// `«` and `»` in `src` open and close an invisible group, as the compiler
// hands over a macro's fragment (`#[«source»]`); the group's span is the call
// site.
Source lex_source(const std::string& src);

// Token text with every token separated by one space, whatever its spacing,
// for comparing token sequences in tests.
std::string norm(const TokenStream& ts);
std::string norm(const std::string& src);

// An item lexed with positions and parsed, with the context of a derive on
// it. Throws std::logic_error when the item does not parse.
struct Parsed {
    Source src;
    syntax::DeriveInput item;
    NoJoinHost host;
    Opt<Context> cx;

    explicit Parsed(const std::string& text);
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
};

// The model of an item, or the first error building it.
Result<Input> build_model(const Context& cx);
// The model of a parsed item; throws std::logic_error when it cannot be built.
Input model_of(const Parsed& p);

// Runs `f` on a thread with a stack of `bytes`, as the compiler runs the
// engine on a thread of its own; false when the thread cannot be made.
template <class F>
bool run_on_stack(size_t bytes, F f) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        (*static_cast<F*>(p))();
        return nullptr;
    };
    bool made = pthread_create(&thread, &attr, body, &f) == 0;
    pthread_attr_destroy(&attr);
    if (made) pthread_join(thread, nullptr);
    return made;
}

// How much larger sanitizers make every frame.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr size_t kSanitizerStackFactor = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr size_t kSanitizerStackFactor = 8;
#else
inline constexpr size_t kSanitizerStackFactor = 1;
#endif
#else
inline constexpr size_t kSanitizerStackFactor = 1;
#endif

}  // namespace qv::test
