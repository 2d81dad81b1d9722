#include "derive/pass/fmt_parse.hpp"

#include "tt/chars.hpp"
#include "tt/xid.hpp"

namespace qv {

namespace fmt_parse_detail {
namespace {

bool is_align(char ch) { return ch == '<' || ch == '^' || ch == '>'; }

// The value of `digits`, or nullopt past the largest argument index.
Opt<uint32_t> to_index(Str digits) {
    uint64_t v = 0;
    for (char ch : digits) {
        v = v * 10 + static_cast<uint64_t>(ch - '0');
        if (v > UINT32_MAX) return nullopt;
    }
    return static_cast<uint32_t>(v);
}

// The end of the identifier characters (XID_Continue) from `i`.
size_t ident_end(Str s, size_t i) {
    while (i < s.size()) {
        CodePoint c = first_code_point(s.substr(i));
        if (!is_xid_continue(c.value)) break;
        i += c.length;
    }
    return i;
}

size_t digits_end(Str s, size_t i) {
    while (i < s.size() && is_digit_char(s[i])) ++i;
    return i;
}

// Whether a format spec (the text after `:`) ends in a type the compiler does not
// know, such as `Q` in `{:Q}` or `q` in `{x:>8q}`: the type is the
// identifier at the end, digits before it a width or a precision.
bool names_unknown_trait(Str format_spec) {
    if (!format_spec.empty() && format_spec.back() == '?') return false;  // `?`, `x?`, or a malformed format spec
    size_t word = format_spec.size();                                     // where the trailing identifier starts
    for (size_t i = 0; i < format_spec.size();) {
        CodePoint c = first_code_point(format_spec.substr(i));
        if (!is_xid_continue(c.value)) word = format_spec.size();
        else if (word == format_spec.size() && is_xid_start(c.value)) word = i;
        i += c.length;
    }
    Str ty = format_spec.substr(word);
    if (ty.empty()) return false;
    for (const TraitInfo& known : kTraits)
        if (ty == known.type) return false;
    return true;
}

Trait trait_of(Str format_spec) {
    if (format_spec.empty()) return Trait::Display;
    for (size_t t = 0; t < kTraitCount; ++t)
        if (Str(kTraits[t].type) == format_spec.substr(format_spec.size() - 1)) return static_cast<Trait>(t);
    return Trait::Display;
}

// Index in `value` of the `}` that closes a placeholder whose argument ends
// at `from`, or npos. A fill character comes before an alignment
// (`{0:}>8}`) and may itself be a brace.
size_t placeholder_close(Str value, size_t from) {
    Str rest = value.substr(from);
    if (rest.size() >= 3 && rest[0] == ':') {
        size_t align = 1 + first_code_point(rest.substr(1)).length;
        if (align < rest.size() && is_align(rest[align])) {
            size_t close = rest.find('}', align);
            return close == Str::npos ? Str::npos : from + close;
        }
    }
    size_t close = rest.find('}');
    return close == Str::npos ? Str::npos : from + close;
}

// The count at `i` of `value`, which ends at `end`: `7$` or `name$`,
// advancing `i` past it, or a literal (digits without `$`), advancing `i`
// past the digits; a name without `$` is the type, and leaves `i`.
FmtCount take_count(Str value, size_t end, size_t& i) {
    FmtCount c;
    if (i >= end) return c;
    Str s = value.substr(0, end);
    size_t j;
    bool digits = is_digit_char(s[i]);
    if (digits) {
        j = digits_end(s, i);
    } else if (CodePoint first = first_code_point(s.substr(i)); is_xid_start(first.value)) {
        j = ident_end(s, i + first.length);
    } else {
        return c;
    }
    if (j >= end || s[j] != '$') {
        if (digits) {
            c = FmtCount{FmtCount::Literal, i, j - i};
            i = j;
        }
        return c;
    }
    c = FmtCount{digits ? FmtCount::Index : FmtCount::Name, i, j - i};
    if (digits) {
        Opt<uint32_t> index = to_index(s.substr(i, j - i));
        c.overflow = !index;
        c.index = index ? *index : 0;
    }
    i = j + 1;
    return c;
}

// The format spec of `p` in `value`: `[[fill]align][sign]['#']['0'][width]['.' precision]type`
// after its `:`.
void read_format_spec(Str value, FmtPiece& p) {
    const size_t end = p.format_spec_end();
    const Str format_spec = p.format_spec(value);
    p.trait = trait_of(format_spec);
    size_t colon = format_spec.find(':');
    p.unknown_trait = colon != Str::npos && names_unknown_trait(format_spec.substr(colon + 1));
    if (format_spec.empty() || format_spec[0] != ':') return;
    size_t i = p.format_spec_at + 1;
    if (i < end) {
        CodePoint fill = first_code_point(value.substr(i, end - i));
        if (i + fill.length < end && is_align(value[i + fill.length])) {
            p.has_fill = true;
            p.fill = fill.value;
            p.align = value[i + fill.length];
            i += fill.length + 1;
        } else if (is_align(value[i])) {
            p.align = value[i];
            ++i;
        }
    }
    if (i < end && (value[i] == '+' || value[i] == '-')) ++i;
    if (i < end && value[i] == '#') ++i;
    if (i < end && value[i] == '0' && !(i + 1 < end && value[i + 1] == '$')) ++i;
    p.width = take_count(value, end, i);
    if (i < end && value[i] == '.') {
        ++i;
        if (i < end && value[i] == '*') p.precision = FmtCount{FmtCount::Star, i, 1};
        else p.precision = take_count(value, end, i);
    }
}

}  // namespace
}  // namespace fmt_parse_detail

FmtParse parse_format(Str value) {
    using namespace fmt_parse_detail;
    FmtParse out;
    size_t text_at = 0;  // where the current text began
    bool escapes = false;
    auto flush_text = [&](size_t end) {
        if (end > text_at) {
            FmtPiece& t = out.pieces.emplace_back();
            t.at = text_at;
            t.end = end;
            t.escapes = escapes;
        }
        escapes = false;
    };
    size_t i = 0;
    while (i < value.size()) {
        const char ch = value[i];
        if (ch == '}') {
            if (i + 1 < value.size() && value[i + 1] == '}') {
                escapes = true;
                i += 2;
            } else {
                ++i;  // a stray `}`: text, which the compiler reports
            }
            continue;
        }
        if (ch != '{') {
            ++i;
            continue;
        }
        if (i + 1 < value.size() && value[i + 1] == '{') {
            escapes = true;
            i += 2;
            continue;
        }
        if (i + 1 == value.size()) {  // a lone `{` at the end
            flush_text(i);
            out.malformed = true;
            return out;
        }
        FmtPiece p;
        p.kind = FmtPiece::Placeholder;
        p.at = i;
        size_t j = i + 1;
        const char first = value[j];
        if (is_digit_char(first)) {
            size_t e = digits_end(value, j);
            Opt<uint32_t> index = to_index(value.substr(j, e - j));
            p.arg.kind = FmtArgument::Index;
            p.arg.at = j;
            p.arg.len = e - j;
            p.arg.index = index ? *index : 0;
            p.arg.overflow = !index;
            j = e;
        } else if (CodePoint c = first_code_point(value.substr(j)); is_xid_start(c.value)) {
            const bool raw = value.substr(j).starts_with("r#") && j + 2 < value.size() &&
                             is_xid_start(first_code_point(value.substr(j + 2)).value);
            const size_t name_at = raw ? j + 2 : j;
            const size_t e = ident_end(value, name_at);
            if (!raw && e - name_at == 1 && value[name_at] == '_') {  // `{_`: text
                i = e;
                continue;
            }
            p.arg.kind = FmtArgument::Name;
            p.arg.at = j;
            p.arg.len = e - j;
            p.arg.raw = raw;
            p.arg.name = value.substr(name_at, e - name_at);
            j = e;
        } else if (first != '}' && first != ':') {  // no argument: text
            ++i;
            continue;
        }
        flush_text(i);
        // An index too large ends the pieces at the index, a missing `}` at
        // the end of the string.
        const size_t close = p.arg.overflow ? Str::npos : placeholder_close(value, j);
        if (close == Str::npos) {
            p.complete = false;
            p.end = p.arg.overflow ? j : value.size();
            out.pieces.push_back(p);
            out.malformed = true;
            return out;
        }
        p.format_spec_at = j;
        p.end = close + 1;
        read_format_spec(value, p);
        out.pieces.push_back(p);
        i = text_at = close + 1;
        if (p.width.overflow || p.precision.overflow) {
            out.malformed = true;
            return out;
        }
    }
    flush_text(value.size());
    return out;
}

}  // namespace qv
