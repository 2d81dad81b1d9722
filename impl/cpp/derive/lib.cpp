/*
 * Parses the derive input and expands it; a parse failure becomes a compile error in the output.
 */
#include "derive/lib.hpp"

#include "derive/expand.hpp"
#include "syntax/parse.hpp"

namespace qv {

TokenStream derive_error(const TokenStream& input, const Host& host) {
    auto item = syntax::parse_derive_input(input);
    if (!item) return item.error().to_compile_error();
    Context cx{item.value(), host};
    return derive(cx);
}

}  // namespace qv
