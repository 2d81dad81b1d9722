#include "derive/pass/shorthand.hpp"

#include <cstdint>

#include "derive/model/names.hpp"
#include "tt/text_index.hpp"
#include "tt/xid.hpp"
#include "derive/pass/named_args.hpp"
#include "tt/lit.hpp"
#include "tt/str.hpp"

namespace qv {

namespace shorthand_detail {
namespace {

bool is_ascii_digit(char ch) { return ch >= '0' && ch <= '9'; }

Opt<uint32_t> to_index(Str digits) {
    uint64_t v = 0;
    for (char ch : digits) {
        v = v * 10 + static_cast<uint64_t>(ch - '0');
        if (v > UINT32_MAX) return nullopt;
    }
    return static_cast<uint32_t>(v);
}

// The trait a placeholder asks for, by the last character of its format spec
// (the text between the member and `}`, such as `:?` or `:>8`).
Trait trait_of(Str format_spec) {
    if (format_spec.empty()) return Trait::Display;
    for (size_t t = 0; t < kTraitCount; ++t)
        if (Str(kTraits[t].type) == format_spec.substr(format_spec.size() - 1)) return static_cast<Trait>(t);
    return Trait::Display;
}

// Whether a format spec (the text after `:`) ends in a trait name the
// compiler does not know, such as `Q` in `{:Q}` or `q` in `{x:>8q}`. The
// trait is the identifier at the end; digits before it are a width or a
// precision.
bool names_unknown_trait(Str spec) {
    if (!spec.empty() && spec.back() == '?') return false;  // `?`, `x?`, or a malformed spec
    size_t word = spec.size();                              // where the trailing identifier starts
    for (size_t i = 0; i < spec.size();) {
        CodePoint c = first_code_point(spec.substr(i));
        if (!is_xid_continue(c.value)) word = spec.size();
        else if (word == spec.size() && is_xid_start(c.value)) word = i;
        i += c.length;
    }
    Str ty = spec.substr(word);
    if (ty.empty()) return false;
    for (const TraitInfo& known : kTraits)
        if (ty == known.type) return false;
    return true;
}

// Index in `rest` (the text after a placeholder's member) of the `}` that
// closes the placeholder, or npos. A fill character comes before an
// alignment (`{0:}>8}`) and may itself be a brace.
size_t placeholder_end(Str rest) {
    if (rest.size() >= 3 && rest[0] == ':') {
        size_t fill = first_code_point(rest.substr(1)).length;
        size_t align = 1 + fill;
        if (align < rest.size() && (rest[align] == '<' || rest[align] == '^' || rest[align] == '>')) {
            size_t close = rest.substr(align).find('}');
            return close == Str::npos ? Str::npos : align + close;
        }
    }
    return rest.find('}');
}

// Whether a placeholder of the format string asks for an unknown trait.
bool has_unknown_trait(Str s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '{') continue;
        if (i + 1 < s.size() && s[i + 1] == '{') {
            ++i;
            continue;
        }
        // Each search stops at the placeholder's own `}`: the scan is linear
        // in the string.
        size_t end = s.substr(i + 1).find('}');
        size_t colon_at = s.substr(i + 1, end).find(':');
        if (colon_at != Str::npos) {
            size_t spec_end = placeholder_end(s.substr(i + 1 + colon_at));
            end = spec_end == Str::npos ? Str::npos : colon_at + spec_end;
        }
        if (end == Str::npos) return false;
        size_t close = i + 1 + end;
        Str inner = s.substr(i + 1, close - i - 1);
        size_t colon = inner.find(':');
        if (colon != Str::npos && names_unknown_trait(inner.substr(colon + 1))) return true;
        i = close;
    }
    return false;
}

// A placeholder's name `text[at, end)` to write as `name`, its `}` at
// `close`.
struct Respelling {
    size_t at;
    size_t end;
    String name;
    size_t close;
};

// `text` with each name respelled, spaces after the placeholder's `}` for
// each byte it loses, so that every other character keeps its offset; nullopt
// where a name grows.
Opt<String> respell(Str text, const Vec<Respelling>& names) {
    String out;
    size_t copied = 0;
    for (const Respelling& r : names) {
        if (r.name.size() > r.end - r.at || r.close < r.end) return nullopt;
        out.append(text.substr(copied, r.at - copied));
        out += r.name;
        out.append(text.substr(r.end, r.close + 1 - r.end));
        out.append(String(r.end - r.at - r.name.size(), ' '));
        copied = r.close + 1;
    }
    out.append(text.substr(copied));
    return out;
}

// The named field `name` of `fields`, or nullopt.
Opt<uint32_t> named_field(const Vec<Field>& fields, const IdentUnraw& name) {
    for (uint32_t i = 0; i < fields.size(); ++i)
        if (fields[i].member.is_named() && fields[i].member.ident() == name) return i;
    return nullopt;
}

// Whether a field's name has an ASCII capital, as constants and unit types
// have: a local of that name would be a pattern matching the item.
bool named_like_an_item(Str name) {
    for (char ch : name)
        if (ch >= 'A' && ch <= 'Z') return true;
    return false;
}

// `.name` in the arguments becomes the field's binding; a field the
// arguments name without the dot gets a local of its own name, unless the
// name is a segment of a path (`self::LIMIT`, `LIMIT::MAX`). Returns whether
// a `.name` spelled like a local names no field.
bool name_field_references(FormatPlan& d, const Vec<uint32_t>& field_refs, const Vec<Field>& fields) {
    TokenStream& args = d.arg_tokens;
    bool names_no_field = false;
    size_t next_ref = 0;
    auto path_sep = [&args](size_t at) {
        return at + 1 < args.size() && args[at].is_punct(':') && args[at].joint() && args[at + 1].is_punct(':');
    };
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind != Kind::Ident) continue;
        const bool dotted = next_ref < field_refs.size() && field_refs[next_ref] == i;
        if (dotted) {
            ++next_ref;
        } else {
            if (i > 0 && args[i - 1].is_punct('.')) continue;  // a field or method of something else
            if (i + 1 < args.size() && args[i + 1].is_punct('=') && !args[i + 1].joint()) continue;  // `name =`
            if ((i >= 2 && path_sep(i - 2)) || path_sep(i + 1)) continue;                            // a path
        }
        Opt<uint32_t> field = named_field(fields, IdentUnraw(args.ident(i)));
        if (!field) {
            names_no_field = names_no_field || (dotted && !named_like_an_item(args.ident(i).text));
            continue;
        }
        const Field& f = fields[*field];
        // A field spelled like a constant or a unit type is named through its
        // binding even without the dot: a local of its name would be a
        // pattern matching the item.
        if (dotted || named_like_an_item(f.member.ident().bare())) {
            Ident binding = f.binding();
            binding.span = args[i].span.resolved_at(binding.span);
            args.set_ident(i, binding);
        } else {
            bool seen = false;
            for (const FieldBinding& a : d.aliases) seen = seen || a.local.text == f.member.ident().bare();
            if (!seen)
                d.aliases.push_back(FieldBinding{f.member.ident().to_local(), f.binding(), BindingKind::Reference});
        }
    }
    return names_no_field;
}

// A width or precision of a format spec that names an argument: `w$`,
// `1$`, or the precision `*`; `at` and `len` locate the name or index in the
// spec.
struct Count {
    enum Kind : uint8_t { Name, Index, Star } kind;
    size_t at;
    size_t len;
};

bool is_align(char ch) { return ch == '<' || ch == '^' || ch == '>'; }

// The count of `spec` at `i` (`name$` or `7$`), advancing `i` past it, or
// past a literal width or precision.
Opt<Count> take_count(Str spec, size_t& i) {
    if (i >= spec.size()) return nullopt;
    size_t j = i;
    Count::Kind kind = Count::Index;
    if (is_ascii_digit(spec[j])) {
        while (j < spec.size() && is_ascii_digit(spec[j])) ++j;
    } else if (CodePoint c = first_code_point(spec.substr(j)); is_xid_start(c.value) || spec[j] == '_') {
        kind = Count::Name;
        j += c.length;
        while (j < spec.size()) {
            CodePoint next = first_code_point(spec.substr(j));
            if (!is_xid_continue(next.value)) break;
            j += next.length;
        }
    } else {
        return nullopt;
    }
    if (j >= spec.size() || spec[j] != '$') {
        if (kind == Count::Index) i = j;
        return nullopt;
    }
    Count c{kind, i, j - i};
    i = j + 1;
    return c;
}

// The counts of a format spec (the text after the placeholder's argument,
// `:` included): `[[fill]align][sign]['#']['0'][width]['.' precision]type`.
Vec<Count> counts_of(Str spec) {
    Vec<Count> out;
    if (spec.empty() || spec[0] != ':') return out;
    size_t i = 1;
    if (i < spec.size()) {
        size_t fill = first_code_point(spec.substr(i)).length;
        if (i + fill < spec.size() && is_align(spec[i + fill])) i += fill + 1;
        else if (is_align(spec[i])) ++i;
    }
    if (i < spec.size() && (spec[i] == '+' || spec[i] == '-')) ++i;
    if (i < spec.size() && spec[i] == '#') ++i;
    if (i < spec.size() && spec[i] == '0' && !(i + 1 < spec.size() && spec[i + 1] == '$')) ++i;
    if (Opt<Count> width = take_count(spec, i)) out.push_back(*width);
    if (i < spec.size() && spec[i] == '.') {
        ++i;
        if (i < spec.size() && spec[i] == '*') out.push_back(Count{Count::Star, i, 1});
        else if (Opt<Count> precision = take_count(spec, i)) out.push_back(*precision);
    }
    return out;
}

// Binary search in sorted names.
bool contains_sorted(const Vec<IdentUnraw>& names, const IdentUnraw& x) {
    size_t lo = 0, hi = names.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (names[mid] < x) lo = mid + 1;
        else hi = mid;
    }
    return lo < names.size() && names[lo] == x;
}

bool contains(const Vec<IdentUnraw>& names, const String& text, Span span) {
    return contains_sorted(names, IdentUnraw(Ident{text, false, span}));
}

// Remove and return the longest leading run of identifier characters
// (take_ident: XID_Continue, which the caller has checked starts with an
// XID_Start or `_`), or of ASCII digits (take_int).
Str take_ident(Str& read) {
    size_t n = 0;
    while (n < read.size()) {
        CodePoint c = first_code_point(read.substr(n));
        if (!is_xid_continue(c.value)) break;
        n += c.length;
    }
    Str taken = read.substr(0, n);
    read.remove_prefix(n);
    return taken;
}

Str take_int(Str& read) {
    size_t n = 0;
    while (n < read.size() && is_ascii_digit(read[n])) ++n;
    Str taken = read.substr(0, n);
    read.remove_prefix(n);
    return taken;
}

// Per field, how a format string uses it: the traits its placeholders ask
// for (a bit per Trait) and the kinds of use (bits below).
struct FieldUse {
    uint16_t traits = 0;
    uint8_t uses = 0;
};
enum : uint8_t { kBare = 1, kPointer = 2, kOther = 4, kCount = 8 };

// Why a format string cannot reach the compiler as written, with the fields
// it names as arguments after the user's, and is rewritten to name locals
// bound to the fields instead. Each is rare in real code.
enum class Rewrite : uint8_t {
    RawPlaceholder,        // `{r#type}`: a format string names no raw argument
    RawField,              // a field declared raw, `r#type`: its argument would be named raw
    NotNfc,                // a placeholder not in NFC: the compiler normalizes the argument's name, not the string's
    TwoSpellings,          // one field spelled both composed and decomposed: two names for one argument
    PointerOfAdapted,      // `{x}` and `{x:p}`, `x` shown through the display adapter: one value cannot serve both
    CountOfAdapted,        // `{x}` and a count `x$`, `x` shown through the adapter: a count takes a `usize`
    ImplicitBesideFields,  // `{}` or `.*` beside `{0}` naming a field: it would take the field's argument
    PastUserArguments,     // `{}` or an index beyond the user's positional arguments: it would take a field's
    IndexGap,              // `{0} {2}` without `{1}`: every positional argument must be used
};

// What the scan of a format string found, for the choice of its form.
struct ArgumentUses {
    const Vec<FieldUse>& fields;     // by field position
    const Vec<int32_t>& positional;  // per index: the field position, or -1
    const Vec<uint32_t>& named;      // field positions
    uint32_t implicit;               // `{}` and `.*`
    uint32_t user_indices;           // one past the highest index that names no field
    Opt<uint32_t> user_positional;   // the user's positional arguments, where known
};

// The one choice of a string's form: the reason it is rewritten, or none
// when it reaches the compiler as written.
Opt<Rewrite> rewrite_reason(const Context& cx, const Vec<Field>& fields, const ArgumentUses& scan,
                            Opt<Rewrite> spelled) {
    if (spelled) return spelled;
    auto shared = [&](uint32_t position) -> Opt<Rewrite> {
        const uint8_t uses = scan.fields[position].uses;
        if (!(uses & kBare) || displays_as_itself(cx, fields[position].ty)) return nullopt;
        if (uses & kPointer) return Rewrite::PointerOfAdapted;
        if (uses & kCount) return Rewrite::CountOfAdapted;
        return nullopt;
    };
    for (int32_t p : scan.positional) {
        if (p < 0) return Rewrite::IndexGap;
        if (Opt<Rewrite> r = shared(static_cast<uint32_t>(p))) return r;
    }
    for (uint32_t p : scan.named)
        if (Opt<Rewrite> r = shared(p)) return r;
    if (!scan.positional.empty() && scan.implicit > 0) return Rewrite::ImplicitBesideFields;
    if (scan.positional.empty() && !scan.named.empty()) {
        const uint32_t covered = scan.user_positional ? *scan.user_positional : 0;
        if (scan.implicit > covered || scan.user_indices > covered) return Rewrite::PastUserArguments;
    }
    return nullopt;
}

}  // namespace
}  // namespace shorthand_detail

bool displays_as_itself(const Context& cx, syntax::TypeId ty) {
    for (int depth = 0; depth < 4; ++depth) {
        const syntax::Type& t = cx.type(cx.ungrouped(ty));
        if (t.kind == syntax::TypeKind::Reference) {
            ty = t.elem;
            continue;
        }
        if (t.kind != syntax::TypeKind::Path || t.qself.valid() || t.path.leading_colon) return false;
        syntax::Slice<syntax::PathSegment> segs = cx.item.arena.segments(t.path);
        if (segs.size() != 1 || segs[0].args != syntax::ArgsKind::None) return false;
        Str name = cx.ts().text(segs[0].ident);
        for (Str known : {"bool", "char", "str", "String", "u8", "u16", "u32", "u64", "u128", "usize", "i8", "i16",
                          "i32", "i64", "i128", "isize", "f32", "f64"})
            if (name == known) return true;
        return false;
    }
    return false;
}

bool FormatPlan::uses_as_display() const {
    for (const FieldBinding& a : aliases)
        if (a.kind == BindingKind::AsDisplay) return true;
    switch (form) {
        case Form::Text:
        case Form::UnknownTrait: return false;
        case Form::AsWritten:
            for (const FieldArg& a : field_args)
                if (a.kind == BindingKind::AsDisplay) return true;
            return false;
        case Form::Rewritten:
            for (const FieldBinding& b : bindings)
                if (b.kind == BindingKind::AsDisplay) return true;
            return false;
    }
    return false;
}

Status plan_format(const Context& cx, const DisplayAttr& display, const Vec<Field>& fields, ContainerKind container,
                   FormatPlan& d) {
    using namespace shorthand_detail;
    d.format_text = display.format_text;
    d.format_span = display.format_span;
    d.arg_tokens = display.arg_tokens;
    // A name spelled like a local that is no field, in a placeholder, a count
    // or a `.name`: a typo (a capture names a constant, spelled in capitals),
    // for which the fields get locals of their own names.
    bool names_no_field = name_field_references(d, display.field_refs, fields);
    TokenStream arg_copy = d.arg_tokens;
    Cursor arg_cursor(arg_copy);
    FmtArguments args = explicit_named_args(arg_cursor);

    bool positional_allowed = true;
    for (const Field& f : fields)
        if (!f.member.is_named()) positional_allowed = false;

    const Span lit = d.format_span;
    const size_t underscores = format_local_underscores(fields);
    Opt<String> value = str_value(d.format_text);
    // Without a brace or an argument the literal goes through `write_str`.
    const bool writes =
        !d.arg_tokens.empty() || (value && (Str(*value).find('{') != Str::npos || Str(*value).find('}') != Str::npos));
    // The one place the plan's form is set. A malformed string stops the
    // plan and reaches the compiler as written, which reports it.
    auto settle = [&d, writes](Form form) -> Status {
        d.form = writes ? form : Form::Text;
        return {};
    };
    if (!value) return settle(Form::AsWritten);  // a literal with a suffix: the compiler rejects it in the call
    Str read = *value;
    String out;
    bool self_displayed = false;
    Vec<FieldBinding> bindings;
    Vec<FieldUse> uses;
    // Named fields by name, once the list is long enough for an index to pay.
    auto name_of = [&fields](uint32_t i) { return fields[i].member.ident().bare(); };
    TextIndex by_name;
    const bool indexed = fields.size() > 8;
    if (indexed)
        for (uint32_t i = 0; i < fields.size(); ++i)
            if (fields[i].member.is_named()) by_name.insert(i, name_of);
    // The position of the field `member` names, or `fields.size()`.
    auto field_position = [&](const MemberUnraw& member) -> size_t {
        if (!member.is_named())
            return member.index() < fields.size() && fields[member.index()].member == member ? member.index()
                                                                                             : fields.size();
        if (indexed) {
            Opt<uint32_t> p = by_name.find(member.ident().bare(), name_of);
            return p ? *p : fields.size();
        }
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].member == member) return i;
        return fields.size();
    };
    // The compiler reports an unknown trait at an offset into the literal,
    // which a rewrite would move: such a string goes to the compiler as
    // written, each field it names given as an argument that formats with
    // any trait, so that error is the only one; unless a placeholder is
    // spelled so that the compiler would report that spelling instead.
    const bool unknown_trait = has_unknown_trait(read);
    // Placeholders spelled raw or not in NFC, for a string naming an
    // unknown trait: where they are in `*value`.
    Vec<Respelling> respellings;
    auto offset_of = [&value](Str rest) { return value->size() - rest.size(); };
    Vec<Ident> named_fields;        // for stand-ins: the named fields' locals, in order of first use
    uint32_t positional_count = 0;  // one past the highest positional field named
    // The first reason a placeholder's spelling gives to rewrite the string;
    // the others are read from the whole scan.
    Opt<Rewrite> spelled;
    bool misread = false;  // a spelling the compiler reports before an unknown trait
    auto note = [&spelled, &misread](Rewrite r) {
        if (!spelled) spelled = r;
        if (r != Rewrite::RawField) misread = true;
    };
    uint32_t implicit_uses = 0;    // `{}` and `.*`, each taking the next positional argument
    uint32_t user_indices = 0;     // one past the highest index that names no field
    Vec<uint32_t> named_args;      // field positions, in order of first use
    Vec<String> named_spellings;   // each one's name as its placeholders write it
    Vec<int32_t> positional_args;  // per index: the field position, or -1 while unused

    // Records a use of the field at `position`, which `member` names, and
    // returns the local a rewritten string writes for it.
    auto use_field = [&](size_t position, const MemberUnraw& member, bool raw, uint8_t kind,
                         Opt<Trait> trait) -> String {
        if (!member.is_named() && positional_count <= member.index()) positional_count = member.index() + 1;
        if (raw) note(Rewrite::RawPlaceholder);
        if (uses.empty()) uses.reserve(fields.size());
        while (uses.size() < fields.size()) uses.push_back(FieldUse{});
        FieldUse& use = uses[position];
        if (trait) use.traits = static_cast<uint16_t>(use.traits | (1u << static_cast<unsigned>(*trait)));
        const LocalRole role = kind == kBare      ? LocalRole::Display
                               : kind == kPointer ? LocalRole::Pointer
                               : kind == kCount   ? LocalRole::Count
                                                  : LocalRole::Field;
        String local = format_local(underscores, role, member);
        while (contains(args.explicit_names, local, lit)) {
            String bumped = "_";
            bumped += local;
            local = std::move(bumped);
        }
        if (use.uses == 0 && member.is_named()) {
            const Ident& declared = fields[position].member.ident().ident();
            if (declared.raw || member.ident().to_local().raw) note(Rewrite::RawField);
            if (member.ident().ident().text != member.ident().bare()) note(Rewrite::NotNfc);
            named_args.push_back(static_cast<uint32_t>(position));
            named_fields.push_back(member.ident().to_local());
            named_spellings.push_back(member.ident().ident().text);
        } else if (member.is_named()) {
            for (size_t k = 0; k < named_args.size(); ++k)
                if (named_args[k] == position && named_spellings[k] != member.ident().ident().text)
                    note(Rewrite::TwoSpellings);
        } else if (use.uses == 0) {
            while (positional_args.size() <= member.index()) positional_args.push_back(-1);
            positional_args[member.index()] = static_cast<int32_t>(position);
        }
        // The local is a function of the field and its use: bound at its first one.
        if (use.uses & kind) return local;
        use.uses = static_cast<uint8_t>(use.uses | kind);
        // Located at the format string, resolving like the field's binding.
        Ident field_ident = fields[position].binding();
        field_ident.span = lit.resolved_at(field_ident.span);
        const BindingKind binding = kind == kBare && !displays_as_itself(cx, fields[position].ty)
                                        ? BindingKind::AsDisplay
                                    : kind == kPointer ? BindingKind::Pointer
                                    : kind == kCount   ? BindingKind::Value
                                                       : BindingKind::Reference;
        bindings.push_back(
            FieldBinding{IdentUnraw(Ident{local, false, lit}).to_local(), std::move(field_ident), binding});
        return local;
    };
    auto ambiguous = [&]() -> Status {
        const TokenStream& pos = *args.first_positional;
        return Error::over(pos, 0, pos.size(),
                           "ambiguous reference to positional arguments by number in a " +
                               String(to_string(container)) + "; change this to a named argument");
    };

    while (true) {
        size_t brace = read.find('{');
        if (brace == Str::npos) break;
        out.append(read.substr(0, brace + 1));
        read.remove_prefix(brace + 1);
        if (!read.empty() && read.front() == '{') {  // `{{`
            out.push_back('{');
            read.remove_prefix(1);
            continue;
        }

        // The argument the placeholder names. Malformed strings stop the
        // expansion and reach the compiler as written.
        if (read.empty()) return settle(Form::AsWritten);  // a lone `{` at the end
        Opt<MemberUnraw> member;
        bool raw = false;
        char first = read.front();
        if (is_ascii_digit(first)) {
            Str digits = take_int(read);
            if (!positional_allowed && args.first_positional) return ambiguous();
            Opt<uint32_t> index = to_index(digits);
            if (!index) return settle(Form::AsWritten);  // too large for the compiler's argument index
            member = MemberUnraw::unnamed(*index, lit);
        } else if (is_xid_start(first_code_point(read).value)) {
            const size_t name_at = offset_of(read);
            // `{r#type}` names the field as `{type}` does.
            raw = read.starts_with("r#") && read.size() > 2 && is_xid_start(first_code_point(read.substr(2)).value);
            if (raw) read.remove_prefix(2);
            String name(take_ident(read));
            if (name == "_" && !raw) {
                out += name;
                continue;
            }
            IdentUnraw ident(Ident{name, raw, lit});
            if (raw || ident.bare() != Str(name)) {
                misread = misread || raw;
                respellings.push_back(Respelling{name_at, offset_of(read), String(ident.bare()), 0});
            }
            if (!raw && contains_sorted(args.explicit_names, ident)) {  // the user's own argument
                out += name;
            } else {
                member = MemberUnraw::named(std::move(ident));
            }
        } else if (first == '}' || first == ':') {
            ++implicit_uses;  // `{}`, `{:?}`, ...: the next positional argument
        } else {
            continue;
        }

        size_t close = placeholder_end(read);
        if (close == Str::npos) return settle(Form::AsWritten);  // a placeholder without its `}`
        const Str spec = read.substr(0, close);
        read.remove_prefix(close);
        if (!respellings.empty() && respellings.back().close == 0) respellings.back().close = offset_of(read);
        const Trait trait = trait_of(spec);

        if (member && member->is_named() && member->ident().ident().text == "self") {
            if (trait == Trait::Display) self_displayed = true;
            out += "self";
        } else if (member) {
            const size_t position = field_position(*member);
            if (position < fields.size()) {
                const uint8_t kind = spec.empty() ? kBare : trait == Trait::Pointer ? kPointer : kOther;
                out += use_field(position, *member, raw, kind, trait);
            } else {
                if (member->is_named()) names_no_field = names_no_field || !named_like_an_item(member->ident().bare());
                else if (user_indices <= member->index()) user_indices = member->index() + 1;
                if (member->is_named() && member->ident().ident().raw) out += "r#";
                out += member->to_string();
            }
        }

        // The spec, its counts naming fields rewritten like the argument.
        size_t copied = 0;
        for (const Count& c : counts_of(spec)) {
            if (c.kind == Count::Star) {
                ++implicit_uses;
                continue;
            }
            const Str text = spec.substr(c.at, c.len);
            out.append(spec.substr(copied, c.at - copied));
            copied = c.at + c.len;
            Opt<MemberUnraw> counted;
            if (c.kind == Count::Index) {
                if (!positional_allowed && args.first_positional) return ambiguous();
                Opt<uint32_t> index = to_index(text);
                if (!index) return settle(Form::AsWritten);
                counted = MemberUnraw::unnamed(*index, lit);
            } else {
                IdentUnraw ident(Ident{String(text), false, lit});
                if (!contains_sorted(args.explicit_names, ident)) counted = MemberUnraw::named(std::move(ident));
            }
            const size_t position = counted ? field_position(*counted) : fields.size();
            if (position < fields.size()) {
                out += use_field(position, *counted, false, kCount, nullopt);
                continue;
            }
            if (counted && counted->is_named())
                names_no_field = names_no_field || !named_like_an_item(counted->ident().bare());
            else if (counted && user_indices <= counted->index()) user_indices = counted->index() + 1;
            out.append(text);
        }
        out.append(spec.substr(copied));
    }

    d.recursive_self_display = self_displayed;
    if (self_displayed) d.recursion_guard = recursion_guard(fields);
    // A typo: the fields get locals of their own names, so that the compiler
    // suggests the field for a misspelled one, as it suggests a local. A field
    // spelled like a constant or a unit type is left out: its local would be
    // a pattern matching the item.
    auto typo_locals = [&]() {
        if (!names_no_field) return;
        for (const Field& f : fields) {
            if (!f.member.is_named() || named_like_an_item(f.member.ident().bare())) continue;
            Ident local = f.member.ident().to_local();
            bool seen = false;
            for (const FieldBinding& a : d.aliases) seen = seen || a.local.text == local.text;
            if (seen) continue;
            local.span = lit;
            d.aliases.push_back(FieldBinding{std::move(local), f.binding(), BindingKind::Reference});
        }
    };
    if (unknown_trait && misread) {
        // The compiler would report the spelling rather than the trait. The
        // string it gets names the placeholders as it accepts them, padded
        // so that every later offset is the same: the trait is reported where
        // the user wrote it. Where a name grows, the string is rewritten to
        // name locals instead, and the trait is reported at the whole literal.
        if (Opt<String> respelled = respell(*value, respellings)) {
            d.format_text = string_literal(*respelled);
        } else {
            out.append(read);
            d.format_text = string_literal(out);
            for (FieldBinding& b : bindings) d.field_args.push_back(FieldArg{std::move(b.local), Ident{}, b.kind, lit});
            typo_locals();
            return settle(Form::UnknownTrait);
        }
    }
    if (unknown_trait) {
        for (uint32_t i = 0; i < positional_count; ++i)
            d.field_args.push_back(FieldArg{nullopt, Ident{}, BindingKind::Reference, lit});
        for (Ident& name : named_fields) {
            name.span = lit;
            d.field_args.push_back(FieldArg{std::move(name), Ident{}, BindingKind::Reference, lit});
        }
        typo_locals();
        return settle(Form::UnknownTrait);
    }

    d.field_bounds.clear();
    for (size_t i = 0; i < uses.size(); ++i)
        for (unsigned t = 0; t < kTraitCount; ++t)
            if (uses[i].traits & (1u << t))
                d.field_bounds.emplace_back(static_cast<uint32_t>(i), static_cast<Trait>(t));
    const ArgumentUses scan{uses, positional_args, named_args, implicit_uses, user_indices, args.positional_count};
    // How a field goes to the compiler as an argument or a local: the field
    // itself (`*binding`), unless it may be unsized: a struct's last field
    // goes as its binding, a reference to it, which every trait but `Pointer`
    // formats as the field. A field shown bare goes through the display
    // adapter, whose result formats with every other trait as the field does.
    auto kind_of = [&](uint32_t position) {
        const uint8_t used = uses[position].uses;
        const bool adapted = (used & kBare) && !displays_as_itself(cx, fields[position].ty);
        const bool maybe_unsized = (container == ContainerKind::Struct || container == ContainerKind::TupleStruct) &&
                                   position + 1 == fields.size();
        return adapted                                          ? BindingKind::AsDisplay
               : !maybe_unsized || (used & (kPointer | kCount)) ? BindingKind::Value
                                                                : BindingKind::Reference;
    };
    const Opt<Rewrite> reason = rewrite_reason(cx, fields, scan, spelled);
    if (!reason) {
        auto add = [&](uint32_t position, const String* spelling) {
            const bool named = spelling != nullptr;
            const Field& f = fields[position];
            Ident binding = f.binding();
            // A positional field has no name: its type stands for it.
            Span at = named ? f.member.span() : cx.ts()[cx.type(f.ty).range.b].span;
            binding.span = at.resolved_at(binding.span);
            d.field_args.push_back(FieldArg{named ? Opt<Ident>(Ident{*spelling, false, at}) : nullopt,
                                            std::move(binding), kind_of(position), at});
        };
        for (int32_t p : positional_args) add(static_cast<uint32_t>(p), nullptr);
        for (size_t k = 0; k < named_args.size(); ++k) add(named_args[k], &named_spellings[k]);
        typo_locals();
        return settle(Form::AsWritten);
    }
    // A `{}` or an index the user's arguments do not cover would take a named
    // field argument: the string stays as written with the fields as locals
    // of their names, which it captures, so that the compiler reports the
    // missing argument as in hand-written code.
    if (*reason == Rewrite::PastUserArguments) {
        Vec<FieldBinding> locals;
        bool fits = true;
        for (size_t k = 0; k < named_args.size() && fits; ++k) {
            const String& name = named_spellings[k];
            // A local holds a reference, which formats as the field, but
            // for a pointer; a count takes the field by value, a `usize`.
            const uint8_t used = uses[named_args[k]].uses;
            fits = !named_like_an_item(name) && !(used & kPointer);
            for (const FieldBinding& a : d.aliases) fits = fits && a.local.text != name;
            const BindingKind kind = kind_of(named_args[k]) == BindingKind::AsDisplay ? BindingKind::AsDisplay
                                     : used & kCount                                  ? BindingKind::Value
                                                                                      : BindingKind::Reference;
            locals.push_back(FieldBinding{Ident{name, false, lit}, fields[named_args[k]].binding(), kind});
        }
        if (fits) {
            for (FieldBinding& local : locals) d.aliases.push_back(std::move(local));
            typo_locals();
            return settle(Form::AsWritten);
        }
    }
    out.append(read);
    d.format_text = string_literal(out);
    d.bindings = std::move(bindings);
    typo_locals();
    return settle(Form::Rewritten);
}

Status plan_formats(const Context& cx, const Input& input, FormatPlans& out) {
    if (input.strukt && input.strukt->attrs.display)
        QV_TRY(plan_format(cx, *input.strukt->attrs.display, input.strukt->fields,
                           container_from_struct(cx.item.fields), out.strukt.emplace()));
    if (!input.enm) return {};
    out.variants.reserve(input.enm->variants.size());
    for (const Variant& v : input.enm->variants) {
        Opt<FormatPlan>& plan = out.variants.emplace_back();
        if (v.attrs.display)
            QV_TRY(plan_format(cx, *v.attrs.display, v.fields, container_from_variant(*v.node), plan.emplace()));
    }
    return {};
}

}  // namespace qv
