#include "derive/attr.hpp"

namespace qv {

// Display bodies are rendered once the display implementation lands.
void Display::render_into(TokenStream&) const {}

TokenStream Display::render() const {
    TokenStream out;
    render_into(out);
    return out;
}

}  // namespace qv
