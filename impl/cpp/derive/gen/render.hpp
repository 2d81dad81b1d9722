// The body of a display method for a format attribute: the recursion guard,
// the match that binds the placeholders' locals, and the write.
#pragma once

#include "derive/model/attr.hpp"

namespace qv {

// Writes to the display method's `formatter` parameter.
void render_display(const Display& d, const Ident& formatter, TokenStream& out);
TokenStream render_display(const Display& d, const Ident& formatter);

}  // namespace qv
