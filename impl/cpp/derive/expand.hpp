// The road from a parsed item to the derive's output.
#pragma once

#include "tt/base.hpp"

#include "derive/ast.hpp"
#include "derive/context.hpp"
#include "derive/emit.hpp"

namespace qv {

// Never fails: errors become the fallback output.
TokenStream derive(const Context& cx);
Result<TokenStream> try_expand(const Context& cx);

TokenStream impl_struct(const Context& cx, Struct input);
TokenStream impl_enum(const Context& cx, Enum input);

// The braced initializer of a `From` conversion: the from field set to
// `source_var` (wrapped in `Some` for an `Option` field) and, when given, the
// backtrace field set to a freshly captured backtrace.
TokenStream from_initializer(const Context& cx, const Field& from_field, const Field* backtrace_field,
                             const Ident& source_var);

}  // namespace qv
