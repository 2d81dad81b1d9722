// The derive's entry and the road from a parsed item to its output: the model,
// its checks, then the Error, Display and From implementations.
#pragma once

#include "derive/context.hpp"
#include "derive/gen/emit.hpp"
#include "derive/model/model.hpp"
#include "tt/base.hpp"
#include "tt/host.hpp"
#include "tt/tt.hpp"

namespace qv {

// Parses the item and runs the derive; every failure becomes tokens.
TokenStream derive_error(const TokenStream& input, const Host& host);

// The implementations of a validated model.
TokenStream impl_struct(const Context& cx, Struct input);
TokenStream impl_enum(const Context& cx, Enum input);

// The braced initializer of a `From` conversion: the from field set to
// `source_var` (wrapped in `Some` for an `Option` field) and, when given, the
// backtrace field set to a freshly captured backtrace.
TokenStream from_initializer(const Context& cx, const Field& from_field, const Field* backtrace_field,
                             const Ident& source_var);

}  // namespace qv
