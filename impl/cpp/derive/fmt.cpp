#include "derive/ast.hpp"

namespace qv {

// Shorthand expansion leaves the record unchanged until the format-string
// rewriting lands.
Status Display::expand_shorthand(const Context&, const std::vector<Field>&, ContainerKind) { return {}; }

}  // namespace qv
