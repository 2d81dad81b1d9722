// The output for an item whose model could not be built or validated: the
// compile errors and stand-by Error and Display implementations.
#pragma once

#include "derive/context.hpp"

namespace qv {

TokenStream fallback_expansion(const Context& cx, Error error);

}  // namespace qv
