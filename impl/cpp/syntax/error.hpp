// Spanned, combinable compile errors and the Result type of fallible steps.
#pragma once

#include <new>
#include <utility>

#include "tt/base.hpp"
#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

struct Message {
    Span start;
    Span end;
    String text;
};

// One or more messages, each underlining the tokens from `start` to `end`.
class Error {
public:
    Error(Span span, String text) { msgs_.push_back({span, span, std::move(text)}); }
    Error(Span start, Span end, String text) { msgs_.push_back({start, end, std::move(text)}); }
    // A message over the token trees `r` of `ts`, from the first to the last.
    static Error over(const TokenStream& ts, TokenRange r, String text);

    void combine(Error other);
    const Vec<Message>& messages() const { return msgs_; }

    // `const _: () = { extern crate core as __quarvel_core; ... };` holding one
    // `__quarvel_core::compile_error! { "message" }` per message: the tokens
    // before the brace group carry the start span, the group and the literal
    // the end span, so the compiler underlines the whole range.
    void to_compile_error(TokenStream& out) const;
    TokenStream to_compile_error() const {
        TokenStream out;
        to_compile_error(out);
        return out;
    }

private:
    Vec<Message> msgs_;
};

// The first and last span of the token trees [b, e) of `ts`.
Span first_span(const TokenStream& ts, size_t b, size_t e);
Span last_span(const TokenStream& ts, size_t b, size_t e);

// A value or one compile error.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : ok_(true) { new (&value_) T(std::move(value)); }           // NOLINT: implicit by design
    Result(Error error) : ok_(false) { new (&error_) Error(std::move(error)); }  // NOLINT
    Result(Result&& o) noexcept : ok_(o.ok_) {
        if (ok_) new (&value_) T(std::move(o.value_));
        else new (&error_) Error(std::move(o.error_));
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&&) = delete;
    ~Result() {
        if (ok_) value_.~T();
        else error_.~Error();
    }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    T& value() & { return value_; }
    const T& value() const& { return value_; }
    T&& value() && { return std::move(value_); }
    Error& error() & { return error_; }
    Error&& error() && { return std::move(error_); }

private:
    bool ok_;
    union {
        T value_;
        Error error_;
    };
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}  // NOLINT

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    Error& error() & { return *error_; }
    Error&& error() && { return std::move(*error_); }

private:
    Opt<Error> error_;
};

using Status = Result<void>;

#define QV_CAT2(a, b) a##b
#define QV_CAT(a, b) QV_CAT2(a, b)

// Returns the error of `expr` from the enclosing function.
#define QV_TRY(expr)                                         \
    do {                                                     \
        auto&& qv_try_r_ = (expr);                           \
        if (!qv_try_r_) return std::move(qv_try_r_).error(); \
    } while (0)

// `decl = value of expr`, or returns its error.
#define QV_TRY_ASSIGN(decl, expr) QV_TRY_ASSIGN_IMPL(QV_CAT(qv_try_v_, __LINE__), decl, expr)
#define QV_TRY_ASSIGN_IMPL(tmp, decl, expr)  \
    auto tmp = (expr);                       \
    if (!tmp) return std::move(tmp).error(); \
    decl = std::move(tmp).value()

}  // namespace qv
