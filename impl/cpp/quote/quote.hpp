// Quasi-quotation: token streams built from templates that read like the Rust
// they produce. `#name` in a template is replaced by the tokens of the argument
// of that name; every other token of the template gets the template's span
// (the call site, or the span given to the spanned form). Interpolated tokens
// keep their own spans.
//
// Templates hold identifiers, lifetimes, punctuation, delimiters and holes,
// which are read once per thread into steps that each use replays; anything
// else in a template (a literal, a comment, a raw or prefixed token, an
// unbalanced delimiter) is a broken invariant of the engine.
#pragma once

#include <initializer_list>

#include "tt/fail.hpp"
#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

// A named argument. Its value is referred to, not copied: arguments live in
// the initializer list of one quote call, inside the full expression that
// holds the value, and are turned into tokens where a hole names them.
class QArg {
public:
    template <class T>
    QArg(Str name, const T& value)
        : name_(name),
          value_(&value),
          emit_([](const void* v, TokenStream& out) { to_tokens(*static_cast<const T*>(v), out); }) {}
    QV_INLINE Str name() const { return name_; }
    QV_INLINE void emit(TokenStream& out) const { emit_(value_, out); }

private:
    Str name_;
    const void* value_;
    void (*emit_)(const void*, TokenStream&);
};

void quote_into(TokenStream& out, Span span, Str tmpl, std::initializer_list<QArg> args = {});

inline TokenStream quote_spanned(Span span, Str tmpl, std::initializer_list<QArg> args = {}) {
    TokenStream out;
    quote_into(out, span, tmpl, args);
    return out;
}

inline TokenStream quote(Str tmpl, std::initializer_list<QArg> args = {}) {
    return quote_spanned(Span::call_site(), tmpl, args);
}

}  // namespace qv
