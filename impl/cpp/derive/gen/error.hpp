// The generated `Error` implementations: the `source` method, the `provide`
// method through the runtime, and the assertions on `#[backtrace]` fields.
#pragma once

#include "derive/context.hpp"
#include "derive/gen/emit.hpp"
#include "derive/model/model.hpp"

namespace qv {

TokenStream error_impl(const Context& cx, const Struct& input, const ImplParts& parts);
TokenStream error_impl(const Context& cx, const Enum& input, const ImplParts& parts);

// Asserts that the type of every `#[backtrace]` field that offers its own
// backtrace holds one; nothing when no field asks for it.
TokenStream backtrace_assertions(const Context& cx, const Struct& input, const ImplParts& parts);
TokenStream backtrace_assertions(const Context& cx, const Enum& input, const ImplParts& parts);

}  // namespace qv
