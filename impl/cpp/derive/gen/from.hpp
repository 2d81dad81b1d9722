// The generated `From` conversions, one per from field.
#pragma once

#include "derive/context.hpp"
#include "derive/gen/emit.hpp"
#include "derive/model/model.hpp"

namespace qv {

// The conversion of a struct, or of each variant in order; nothing without a
// from field.
TokenStream from_impls(const Context& cx, const Struct& input, const ImplParts& parts);
TokenStream from_impls(const Context& cx, const Enum& input, const ImplParts& parts);

// The braced initializer of a `From` conversion: the from field set to
// `source_var` (wrapped in `Some` for an `Option` field) and, when given, the
// backtrace field set to a freshly captured backtrace.
TokenStream from_initializer(const Context& cx, const Field& from_field, const Field* backtrace_field,
                             const Ident& source_var);

}  // namespace qv
