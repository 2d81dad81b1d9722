// Quasi-quotation: token streams built from templates that read like the Rust
// they produce. `#name` in a template is replaced by the tokens of the argument
// of that name; every other token of the template gets the template's span
// (the call site, or the span given to the spanned form). Interpolated tokens
// keep their own spans.
#pragma once

#include <initializer_list>
#include <string_view>

#include "tt/tt.hpp"

namespace qv {

// A named argument. A token stream is referred to, not copied: arguments
// live in the initializer list of one quote call, inside the full expression
// that holds the value.
class QArg {
public:
    template <class T>
    QArg(std::string_view name, const T& value) : name_(name) {
        to_tokens(value, own_);
    }
    QArg(std::string_view name, const TokenStream& value) : name_(name), ref_(&value) {}
    std::string_view name() const { return name_; }
    const TokenStream& tokens() const { return ref_ ? *ref_ : own_; }

private:
    std::string_view name_;
    TokenStream own_;
    const TokenStream* ref_ = nullptr;
};

void quote_into(TokenStream& out, Span span, std::string_view tmpl, std::initializer_list<QArg> args = {});

inline TokenStream quote_spanned(Span span, std::string_view tmpl, std::initializer_list<QArg> args = {}) {
    TokenStream out;
    quote_into(out, span, tmpl, args);
    return out;
}

inline TokenStream quote(std::string_view tmpl, std::initializer_list<QArg> args = {}) {
    return quote_spanned(Span::call_site(), tmpl, args);
}

}  // namespace qv
