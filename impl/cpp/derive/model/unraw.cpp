#include "derive/model/unraw.hpp"

#include "tt/keywords.hpp"

namespace qv {

bool is_reserved_word(Str w) { return is_keyword(w, Reserved); }

Ident IdentUnraw::to_local() const {
    Str t = bare();
    if (!is_reserved_word(t)) return Ident{ident_.text, false, ident_.span};
    if (t == "_" || t == "super" || t == "self" || t == "Self" || t == "crate")
        return Ident{ident_.text, false, ident_.span};
    return Ident{ident_.text, true, Span::call_site()};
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
