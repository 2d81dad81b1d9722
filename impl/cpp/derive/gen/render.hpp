// The body of a display method for a format plan: the recursion guard,
// the match that binds the placeholders' locals, and the write.
#pragma once

#include "derive/pass/shorthand.hpp"

namespace qv {

// Writes to the display method's `formatter` parameter.
void render_display(const FormatPlan& d, const Ident& formatter, TokenStream& out);
TokenStream render_display(const FormatPlan& d, const Ident& formatter);

}  // namespace qv
