// Placement and combination rules for the helper attributes, checked on the
// input model before any code is generated. Each check reports the first
// rule that fails.
#pragma once

#include "derive/model/model.hpp"
#include "tt/base.hpp"

namespace qv {

// The rules of the helper attributes for the whole model.
Status validate(const Context& cx, const Input& input);

// Whether a source type names a lifetime other than `'static`: in the last
// path segment's arguments, recursively through type arguments, or as the
// explicit lifetime of a reference.
bool contains_non_static_lifetime(const Context& cx, syntax::TypeId ty);

}  // namespace qv
