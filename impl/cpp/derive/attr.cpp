#include "derive/attr.hpp"

namespace qv {

void render_into(Trait t, TokenStream& out) {
    static const char* const names[] = {"Debug",   "Display", "Octal",    "LowerHex", "UpperHex",
                                        "Pointer", "Binary",  "LowerExp", "UpperExp"};
    Span s = Span::call_site();
    out.push_op("::", s);
    out.push_ident("core", s);
    out.push_op("::", s);
    out.push_ident("fmt", s);
    out.push_op("::", s);
    out.push_ident(names[static_cast<int>(t)], s);
}

TokenStream render(Trait t) {
    TokenStream out;
    render_into(t, out);
    return out;
}

Error attr_error(const Context& cx, const syntax::Attribute& attr, std::string text) {
    return cx.error_over(attr.range, std::move(text));
}

// Helper attributes are read by the attribute parser; until it lands every
// node has none.
Result<Attrs> get(const Context&, const std::vector<syntax::Attribute>&) { return Attrs{}; }

Status parse_error_attribute(const Context&, Attrs&, const syntax::Attribute&) { return {}; }

}  // namespace qv
