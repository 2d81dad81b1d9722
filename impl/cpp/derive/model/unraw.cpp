#include "derive/model/unraw.hpp"

#include "tt/keywords.hpp"

namespace qv {

bool is_reserved_word(Str w) { return is_keyword(w, Reserved); }

Ident IdentUnraw::to_local() const {
    const uint8_t roles = keyword_roles(bare());
    // A word reserved from a later edition on only is raw where it stands:
    // a plain identifier of an earlier edition, it keeps its span.
    if (roles & Later) return Ident{ident_.text, true, ident_.span};
    if (!(roles & Reserved) || (roles & NeverRaw)) return Ident{ident_.text, false, ident_.span};
    return Ident{ident_.text, true, Span::call_site()};
}

void IdentUnraw::store_nfc() {
    String nfc = to_nfc(ident_.text);
    if (Str(nfc) != Str(ident_.text)) nfc_ = std::move(nfc);
}

bool IdentUnraw::equals_written(Str s) const {
    if (!ident_.raw) return s == ident_.text;
    return s.size() == ident_.text.size() + 2 && s.substr(0, 2) == "r#" && s.substr(2) == ident_.text;
}

Result<IdentUnraw> parse_ident_unraw(Cursor& c) {
    TokenId i = c.take_ident();
    if (!i.valid()) return c.error("expected identifier");
    return IdentUnraw(c.stream().ident(i));
}

void to_tokens(const IdentUnraw& v, TokenStream& out) { out.push_ident(v.to_local()); }

void to_tokens(const MemberUnraw& v, TokenStream& out) {
    if (v.is_named()) out.push_ident(v.ident().to_local());
    else out.push_literal(decimal(v.index()), v.span());
}

}  // namespace qv
