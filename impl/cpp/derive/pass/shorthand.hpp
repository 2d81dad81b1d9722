// Field shorthand in format strings: `{code}`, `{0:?}` and `{ptr:p}` become
// the display body's locals, bound to their fields.
#pragma once

#include "derive/model/attr.hpp"
#include "derive/context.hpp"
#include "derive/model/model.hpp"

namespace qv {

// Rewrites the placeholders of `display`'s format string that name a field
// of `fields` and records their bindings and bounds; an ambiguous positional
// reference is an error.
Status expand_shorthand(const Context& cx, Display& display, const Vec<Field>& fields, ContainerKind container);

}  // namespace qv
