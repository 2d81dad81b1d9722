#include "derive/display.hpp"

namespace qv {

// No display implementation is generated until display generation lands.
std::optional<TokenStream> display_impl_struct(const Context&, const Struct&, const ImplHeader&) { return std::nullopt; }
std::optional<TokenStream> display_impl_enum(const Context&, const Enum&, const ImplHeader&) { return std::nullopt; }

}  // namespace qv
