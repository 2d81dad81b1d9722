// The failed checks of the containers and text types. Each throws qv::Fail;
// they are out of line so that those headers need no exception header.
#pragma once

namespace qv {

// An index or position past the end, or an element taken from an empty one.
[[noreturn]] void out_of_range();
// A size past what a container can hold: its sizes are 32 bits.
[[noreturn]] void too_large();

}  // namespace qv
