// The derive's entry: the pipeline from the item's tokens to its output.
#pragma once

#include "tt/host.hpp"
#include "tt/tt.hpp"

namespace qv {

// Parses the item and runs the derive; every failure becomes tokens.
TokenStream derive_error(const TokenStream& input, const Host& host);

}  // namespace qv
