#include "derive/expand.hpp"

#include "derive/check/validate.hpp"
#include "derive/gen/display.hpp"
#include "derive/gen/error.hpp"
#include "derive/gen/fallback.hpp"
#include "derive/gen/from.hpp"
#include "derive/model/model.hpp"
#include "derive/pass/shorthand.hpp"
#include "syntax/parse.hpp"

namespace qv {

namespace expand_detail {
namespace {

// The implementations of a checked model, in the order of the output.
template <class Model>
TokenStream generate(const Context& cx, const Model& input, const FormatPlans& plans) {
    const ImplParts parts = impl_parts(cx, input.name, *input.generics);
    TokenStream out = error_impl(cx, input, parts);
    if (Opt<TokenStream> display = display_impl(cx, input, plans, parts.header)) out.append(*display);
    out.append(from_impls(cx, input, parts));
    out.append(backtrace_assertions(cx, input, parts));
    return out;
}

// The model, the format plans, the checks and the implementations; the first
// error stops it. The plans of what the model read before an error come
// first: an enum's variant reports its format string before a later
// variant's attributes.
Result<TokenStream> try_expand(const Context& cx) {
    Input input;
    Status built = Input::build(cx, input);
    FormatPlans plans;
    QV_TRY(plan_formats(cx, input, plans));
    if (!built) return std::move(built).error();
    QV_TRY(validate(cx, input));
    if (input.strukt) return generate(cx, *input.strukt, plans);
    return generate(cx, *input.enm, plans);
}

}  // namespace
}  // namespace expand_detail

TokenStream derive_error(const TokenStream& input, const Host& host) {
    auto item = syntax::parse_derive_input(input);
    if (!item) return item.error().to_compile_error();
    Context cx{item.value(), host};
    auto r = expand_detail::try_expand(cx);
    if (r) return std::move(r).value();
    return fallback_expansion(cx, std::move(r).error());
}

}  // namespace qv
