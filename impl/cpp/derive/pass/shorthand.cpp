#include "derive/pass/shorthand.hpp"

#include <cstdint>

#include "derive/model/names.hpp"
#include "derive/pass/fmt_parse.hpp"
#include "tt/text_index.hpp"
#include "tt/xid.hpp"
#include "derive/pass/named_args.hpp"
#include "tt/lit.hpp"
#include "tt/str.hpp"

namespace qv {

namespace shorthand_detail {
namespace {

// The named field `name` of `fields`, or nullopt.
Opt<FieldId> named_field(const Vec<Field>& fields, const IdentUnraw& name) {
    for (uint32_t i = 0; i < fields.size(); ++i)
        if (fields[i].member.is_named() && fields[i].member.ident() == name) return FieldId(i);
    return nullopt;
}

// Whether a field's name has an ASCII capital, as constants and unit types
// have: a local of that name would be a pattern matching the item.
bool named_like_an_item(Str name) {
    for (char ch : name)
        if (ch >= 'A' && ch <= 'Z') return true;
    return false;
}

// Whether the plan has a local named `name` for a field already.
bool has_alias(const FormatPlan& d, Str name) {
    for (const FieldBinding& a : d.aliases)
        if (a.local.text == name) return true;
    return false;
}

// Whether the argument entry `i` of `args` is a whole argument: between the
// `,` or `name =` before it and the `,` or the end after it, outside groups.
bool whole_argument(const TokenStream& args, size_t i, uint32_t depth) {
    if (depth != 0 || i == 0) return false;
    const Token& before = args[i - 1];
    if (!before.is_punct(',') && !(before.is_punct('=') && !before.joint())) return false;
    return i + 1 == args.size() || args[i + 1].is_punct(',');
}

// `.name` in the arguments becomes the field's binding, or, inside an
// expression, stays the user's identifier at the user's span and names a
// local of the field's name: lints then see the expression as written
// (`.used * 100 / .total`). A field the arguments name without the dot gets a
// local of its own name, unless the name is a segment of a path (`self::LIMIT`,
// `LIMIT::MAX`). Returns whether a `.name` spelled like a local names no field.
bool name_field_references(FormatPlan& d, const Vec<uint32_t>& field_refs, const Vec<Field>& fields) {
    TokenStream& args = d.arg_tokens;
    bool names_no_field = false;
    auto path_sep = [&args](size_t at) {
        return at + 1 < args.size() && args[at].is_punct(':') && args[at].joint() && args[at + 1].is_punct(':');
    };
    size_t next_ref = 0;
    uint32_t depth = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind == Kind::Open) ++depth;
        if (args[i].kind == Kind::Close) --depth;
        if (args[i].kind != Kind::Ident) continue;
        const bool dotted = next_ref < field_refs.size() && field_refs[next_ref] == i;
        if (dotted) {
            ++next_ref;
        } else {
            if (i > 0 && args[i - 1].is_punct('.')) continue;  // a field or method of something else
            if (i + 1 < args.size() && args[i + 1].is_punct('=') && !args[i + 1].joint()) continue;  // `name =`
            if ((i >= 2 && path_sep(i - 2)) || path_sep(i + 1)) continue;                            // a path
        }
        const TokenId at(static_cast<uint32_t>(i));
        const IdentUnraw name(args.ident(at));
        Opt<FieldId> field = named_field(fields, name);
        if (!field) {
            if (dotted) {
                Ident id = args.ident(at);
                id.span = id.span.resolved_at(Span::call_site());
                args.set_ident(at, id);
            }
            names_no_field = names_no_field || (dotted && !named_like_an_item(args.text(at)));
            continue;
        }
        const Field& f = fields[field->index()];
        // A field spelled like a constant or a unit type is named through its
        // binding even without the dot: a local of its name would be a
        // pattern matching the item.
        const bool like_item = named_like_an_item(f.member.ident().bare());
        if (dotted && !like_item && !whole_argument(args, i, depth)) {
            // Bound at the user's token, so that the expression resolves it
            // wherever the token was written; a function of the name declared
            // first keeps a constant of that name from making the pattern
            // match it.
            Ident local = args.ident(at);
            bool shadowed = false;
            for (const Ident& s : d.shadowed) shadowed = shadowed || IdentUnraw(s) == name;
            if (!shadowed) d.shadowed.push_back(Ident{local.text, local.raw, Span::mixed_site()});
            d.aliases.push_back(FieldBinding{std::move(local), f.binding(), BindingKind::Reference});
        } else if (dotted || like_item) {
            Ident binding = f.binding();
            binding.span = args[i].span.resolved_at(binding.span);
            args.set_ident(at, binding);
        } else if (!has_alias(d, f.member.ident().bare())) {
            d.aliases.push_back(FieldBinding{f.member.ident().to_local(), f.binding(), BindingKind::Reference});
        }
    }
    return names_no_field;
}

// Binary search in sorted names.
bool contains_sorted(const Vec<IdentUnraw>& names, const IdentUnraw& x) {
    size_t i = partition_point(names.data(), names.size(), [&x](const IdentUnraw& n) { return n < x; });
    return i < names.size() && names[i] == x;
}

bool contains(const Vec<IdentUnraw>& names, const String& text, Span span) {
    return contains_sorted(names, IdentUnraw(Ident{text, false, span}));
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

// How a format string uses the fields and the arguments, for the choice of
// its form.
struct ArgumentUses {
    const Vec<FieldUse>& fields;          // by field position
    const Vec<Opt<FieldId>>& positional;  // per index: the field, or none
    const Vec<FieldId>& named;            // the named fields
    uint32_t implicit;                    // `{}` and `.*`
    uint32_t user_indices;                // one past the highest index that names no field
    Opt<uint32_t> user_positional;        // the user's positional arguments, where known
};

// The one choice of a string's form: the reason it is rewritten, or none
// when it reaches the compiler as written.
Opt<Rewrite> rewrite_reason(const Context& cx, const Vec<Field>& fields, const ArgumentUses& scan,
                            Opt<Rewrite> spelled) {
    if (spelled) return spelled;
    auto shared = [&](FieldId position) -> Opt<Rewrite> {
        const uint8_t uses = scan.fields[position.index()].uses;
        if (!(uses & kBare) || displays_as_itself(cx, fields[position.index()].ty)) return nullopt;
        if (uses & kPointer) return Rewrite::PointerOfAdapted;
        if (uses & kCount) return Rewrite::CountOfAdapted;
        return nullopt;
    };
    for (const Opt<FieldId>& p : scan.positional) {
        if (!p) return Rewrite::IndexGap;
        if (Opt<Rewrite> r = shared(*p)) return r;
    }
    for (FieldId p : scan.named)
        if (Opt<Rewrite> r = shared(p)) return r;
    if (!scan.positional.empty() && scan.implicit > 0) return Rewrite::ImplicitBesideFields;
    if (scan.positional.empty() && !scan.named.empty()) {
        const uint32_t covered = scan.user_positional ? *scan.user_positional : 0;
        if (scan.implicit > covered || scan.user_indices > covered) return Rewrite::PastUserArguments;
    }
    return nullopt;
}

// ---- Resolution: what each placeholder's argument and counts name ----------

// What a placeholder's argument or a count refers to.
struct Ref {
    enum Kind : uint8_t {
        None,      // a literal count, or none
        Next,      // `{}`, `{:?}` or the precision `*`: the next positional argument
        Field,     // a field, at `field`
        UserName,  // the user's named argument
        Index,     // an index that names no field: the user's positional argument
        Capture,   // a name that is no field: a capture
        Self,      // `self`
    } kind = None;
    FieldId field;
    Opt<MemberUnraw> member;  // Field, Index and Capture: as the placeholder names it
    String local;             // Field: the local a rewritten string writes instead
};

// A placeholder of the string with what it refers to.
struct Resolved {
    const FmtPiece* piece;
    Ref arg;
    Ref width;
    Ref precision;
};

// The fields by member, named ones through an index once the list is long
// enough for it to pay.
class FieldLookup {
    // A named field's name, by position, for the index.
    struct NameOf {
        const Vec<Field>* fields;
        Str operator()(uint32_t i) const { return (*fields)[i].member.ident().bare(); }
    };
    NameOf name_of() const { return NameOf{&fields_}; }

public:
    explicit FieldLookup(const Vec<Field>& fields) : fields_(fields), indexed_(fields.size() > 8) {
        if (indexed_)
            for (uint32_t i = 0; i < fields.size(); ++i)
                if (fields[i].member.is_named()) by_name_.insert(i, name_of());
    }
    // The field `member` names, or nullopt.
    Opt<FieldId> find(const MemberUnraw& member) const {
        if (!member.is_named()) {
            if (member.index() < fields_.size() && fields_[member.index()].member == member)
                return FieldId(member.index());
            return nullopt;
        }
        if (indexed_) {
            if (Opt<uint32_t> i = by_name_.find(member.ident().bare(), name_of())) return FieldId(*i);
            return nullopt;
        }
        for (uint32_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].member == member) return FieldId(i);
        return nullopt;
    }

private:
    const Vec<Field>& fields_;
    bool indexed_;
    TextIndex by_name_;
};

// What `member` refers to: the field it names, or else `otherwise` (the
// user's positional argument for an index, a capture for a name).
Ref member_ref(const FieldLookup& lookup, MemberUnraw member, Ref::Kind otherwise) {
    Ref r;
    Opt<FieldId> field = lookup.find(member);
    r.kind = field ? Ref::Field : otherwise;
    r.field = field ? *field : FieldId();
    r.member = std::move(member);
    return r;
}

// What a placeholder's index or a count's index refers to.
Ref index_ref(const FieldLookup& lookup, uint32_t index, Span lit) {
    return member_ref(lookup, MemberUnraw::unnamed(index, lit), Ref::Index);
}

// What a name that is not the user's argument refers to.
Ref name_ref(const FieldLookup& lookup, IdentUnraw ident) {
    return member_ref(lookup, MemberUnraw::named(std::move(ident)), Ref::Capture);
}

// The references of every placeholder of `parsed`, from the pieces alone,
// into `out`; `malformed` where the string stops at a fault the compiler
// reports. An index where the item has positional fields and the user
// positional arguments is ambiguous: `ambiguous` reports it.
template <class Ambiguous>
Status resolve(const FmtParse& parsed, Str value, const FieldLookup& lookup, const FmtArguments& args, Span lit,
               bool positional_allowed, Ambiguous ambiguous, Vec<Resolved>& out, bool& malformed) {
    const bool check_ambiguous = !positional_allowed && args.first_positional.has_value();
    auto count_ref = [&](const FmtCount& c, Ref& r) -> Status {
        switch (c.kind) {
            case FmtCount::None:
            case FmtCount::Literal: return {};
            case FmtCount::Star: r.kind = Ref::Next; return {};
            case FmtCount::Index:
                if (check_ambiguous) return ambiguous();
                if (c.overflow) {
                    malformed = true;
                    return {};
                }
                r = index_ref(lookup, c.index, lit);
                return {};
            case FmtCount::Name: {
                IdentUnraw ident(Ident{String(value.substr(c.at, c.len)), false, lit});
                if (contains_sorted(args.explicit_names, ident)) r.kind = Ref::UserName;
                else r = name_ref(lookup, std::move(ident));
                return {};
            }
        }
        return {};
    };
    for (const FmtPiece& p : parsed.pieces) {
        if (p.kind != FmtPiece::Placeholder) continue;
        Resolved& res = out.emplace_back();
        res.piece = &p;
        const FmtArgument& a = p.arg;
        switch (a.kind) {
            case FmtArgument::Next: res.arg.kind = Ref::Next; break;
            case FmtArgument::Index:
                if (check_ambiguous) return ambiguous();
                if (a.overflow) {
                    malformed = true;
                    return {};
                }
                res.arg = index_ref(lookup, a.index, lit);
                break;
            case FmtArgument::Name: {
                IdentUnraw ident(Ident{String(a.name), a.raw, lit});
                if (!a.raw && contains_sorted(args.explicit_names, ident)) res.arg.kind = Ref::UserName;
                else if (ident.ident().text == "self") res.arg.kind = Ref::Self;
                else res.arg = name_ref(lookup, std::move(ident));
                break;
            }
        }
        if (!p.complete) {
            malformed = true;
            return {};
        }
        QV_TRY(count_ref(p.width, res.width));
        if (malformed) return {};
        QV_TRY(count_ref(p.precision, res.precision));
        if (malformed) return {};
    }
    malformed = parsed.malformed;
    return {};
}

// ---- Building: the texts the compiler gets, from the pieces -----------------

// `value` with each placeholder's argument and counts that name a field
// written as the field's local; an index naming no field in decimal, `self`
// and every other name as written.
String rewritten_text(Str value, const Vec<Resolved>& placeholders) {
    String out;
    size_t copied = 0;
    auto put = [&](size_t at, size_t len, Str text) {
        out.append(value.substr(copied, at - copied));
        out.append(text);
        copied = at + len;
    };
    for (const Resolved& r : placeholders) {
        const FmtPiece& p = *r.piece;
        if (r.arg.kind == Ref::Field) put(p.arg.at, p.arg.len, r.arg.local);
        else if (r.arg.kind == Ref::Self) put(p.arg.at, p.arg.len, "self");
        else if (r.arg.kind == Ref::Index) put(p.arg.at, p.arg.len, decimal(p.arg.index));
        if (r.width.kind == Ref::Field) put(p.width.at, p.width.len, r.width.local);
        if (r.precision.kind == Ref::Field) put(p.precision.at, p.precision.len, r.precision.local);
    }
    out.append(value.substr(copied));
    return out;
}

// `value` with each placeholder's name spelled raw or not in NFC written bare
// and in NFC, spaces after the placeholder's `}` for each byte it loses, so
// that every other character keeps its offset; nullopt where a name grows.
Opt<String> respelled_text(Str value, const Vec<Resolved>& placeholders) {
    String out;
    size_t copied = 0;
    for (const Resolved& r : placeholders) {
        const FmtPiece& p = *r.piece;
        if (p.arg.kind != FmtArgument::Name) continue;
        IdentUnraw ident(Ident{String(p.arg.name), p.arg.raw, Span::call_site()});
        if (!p.arg.raw && ident.bare() == p.arg.name) continue;
        const Str name = ident.bare();
        const size_t end = p.arg.at + p.arg.len;
        if (name.size() > p.arg.len) return nullopt;
        out.append(value.substr(copied, p.arg.at - copied));
        out.append(name);
        out.append(value.substr(end, p.end - end));
        out.append(String(p.arg.len - name.size(), ' '));
        copied = p.end;
    }
    out.append(value.substr(copied));
    return out;
}

// ---- Uses: how the string uses each field --------------------------------

// The uses of the fields, in the order the string names them, with the local
// a rewritten string writes for each.
struct FieldUses {
    Vec<FieldUse> uses;  // by field position; empty where no field is used
    Vec<FieldBinding> bindings;
    Vec<Ident> named_fields;        // for stand-ins: the named fields' locals, in order of first use
    uint32_t positional_count = 0;  // one past the highest positional field named
    // The first reason a placeholder's spelling gives to rewrite the string;
    // the others are read from the uses.
    Opt<Rewrite> spelled;
    bool misread = false;        // a spelling the compiler reports before an unknown trait
    bool unknown_trait = false;  // the compiler reports it at an offset into the literal, which a rewrite would move
    bool self_displayed = false;
    bool names_no_field = false;        // a name spelled like a local that is no field
    uint32_t implicit_uses = 0;         // `{}` and `.*`, each taking the next positional argument
    uint32_t user_indices = 0;          // one past the highest index that names no field
    Vec<FieldId> named_args;            // the named fields, in order of first use
    Vec<String> named_spellings;        // each one's name as its placeholders write it
    Vec<Opt<FieldId>> positional_args;  // per index: the field, or none while unused

    void note(Rewrite r) {
        if (!spelled) spelled = r;
        if (r != Rewrite::RawField) misread = true;
    }
};

// Records in `u` the use of the field `ref` names, of `kind`, and sets the
// local a rewritten string writes for it.
void use_field(const Context& cx, const Vec<Field>& fields, const FmtArguments& args, Span lit, size_t underscores,
               Ref& ref, bool raw, uint8_t kind, Opt<Trait> trait, FieldUses& u) {
    const FieldId position = ref.field;
    const MemberUnraw& member = *ref.member;
    if (!member.is_named() && u.positional_count <= member.index()) u.positional_count = member.index() + 1;
    if (raw) u.note(Rewrite::RawPlaceholder);
    if (u.uses.empty()) u.uses.reserve(fields.size());
    while (u.uses.size() < fields.size()) u.uses.push_back(FieldUse{});
    FieldUse& use = u.uses[position.index()];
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
        const Ident& declared = fields[position.index()].member.ident().ident();
        if (declared.raw || member.ident().to_local().raw) u.note(Rewrite::RawField);
        if (member.ident().ident().text != member.ident().bare()) u.note(Rewrite::NotNfc);
        u.named_args.push_back(position);
        u.named_fields.push_back(member.ident().to_local());
        u.named_spellings.push_back(member.ident().ident().text);
    } else if (member.is_named()) {
        for (size_t k = 0; k < u.named_args.size(); ++k)
            if (u.named_args[k] == position && u.named_spellings[k] != member.ident().ident().text)
                u.note(Rewrite::TwoSpellings);
    } else if (use.uses == 0) {
        while (u.positional_args.size() <= member.index()) u.positional_args.push_back(nullopt);
        u.positional_args[member.index()].emplace(position);
    }
    // The local is a function of the field and its use: bound at its first one.
    if (!(use.uses & kind)) {
        use.uses = static_cast<uint8_t>(use.uses | kind);
        // Located at the format string, resolving like the field's binding.
        Ident field_ident = fields[position.index()].binding();
        field_ident.span = lit.resolved_at(field_ident.span);
        const BindingKind binding = kind == kBare && !displays_as_itself(cx, fields[position.index()].ty)
                                        ? BindingKind::AsDisplay
                                    : kind == kPointer ? BindingKind::Pointer
                                    : kind == kCount   ? BindingKind::Value
                                                       : BindingKind::Reference;
        u.bindings.push_back(
            FieldBinding{IdentUnraw(Ident{local, false, lit}).to_local(), std::move(field_ident), binding});
    }
    ref.local = std::move(local);
}

// The uses of the fields by every placeholder and count of `placeholders`.
FieldUses record_uses(const Context& cx, const Vec<Field>& fields, const FmtArguments& args, Span lit,
                      size_t underscores, Vec<Resolved>& placeholders) {
    FieldUses u;
    // A name or an index that is no field.
    auto unmatched = [&u](const Ref& ref) {
        if (ref.kind == Ref::Capture)
            u.names_no_field = u.names_no_field || !named_like_an_item(ref.member->ident().bare());
        else if (ref.kind == Ref::Index && u.user_indices <= ref.member->index())
            u.user_indices = ref.member->index() + 1;
    };
    for (Resolved& r : placeholders) {
        const FmtPiece& p = *r.piece;
        u.unknown_trait = u.unknown_trait || p.unknown_trait;
        if (p.arg.raw) u.misread = true;
        if (r.arg.kind == Ref::Next) ++u.implicit_uses;
        if (r.arg.kind == Ref::Self && p.trait == Trait::Display) u.self_displayed = true;
        if (r.arg.kind == Ref::Field) {
            const uint8_t kind = p.format_spec_at == p.format_spec_end() ? kBare
                                 : p.trait == Trait::Pointer             ? kPointer
                                                                         : kOther;
            use_field(cx, fields, args, lit, underscores, r.arg, p.arg.raw, kind, p.trait, u);
        }
        unmatched(r.arg);
        for (Ref* count : {&r.width, &r.precision}) {
            if (count->kind == Ref::Next) ++u.implicit_uses;
            if (count->kind == Ref::Field)
                use_field(cx, fields, args, lit, underscores, *count, false, kCount, nullopt, u);
            unmatched(*count);
        }
    }
    return u;
}

// ---- Forms: what each form of the plan holds --------------------------------

// A typo: the fields get locals of their own names, so that the compiler
// suggests the field for a misspelled one, as it suggests a local. A field
// spelled like a constant or a unit type is left out: its local would be a
// pattern matching the item.
void add_typo_locals(const Vec<Field>& fields, Span lit, FormatPlan& d) {
    for (const Field& f : fields) {
        if (!f.member.is_named() || named_like_an_item(f.member.ident().bare())) continue;
        Ident local = f.member.ident().to_local();
        if (has_alias(d, local.text)) continue;
        local.span = lit;
        d.aliases.push_back(FieldBinding{std::move(local), f.binding(), BindingKind::Reference});
    }
}

// A string naming an unknown trait: its fields get stand-ins, so that the
// compiler's error about the trait is the only one. Where the compiler would
// report a spelling first, the string names the placeholders as it accepts
// them, padded so that every later offset is the same and the trait is
// reported where the user wrote it; where a name grows, the string is
// rewritten to name locals instead, and the trait is reported at the whole
// literal.
void plan_unknown_trait(Str value, const Vec<Resolved>& placeholders, FieldUses& u, Span lit, FormatPlan& d) {
    if (u.misread) {
        if (Opt<String> respelled = respelled_text(value, placeholders)) {
            d.format_text = string_literal(*respelled);
        } else {
            d.format_text = string_literal(rewritten_text(value, placeholders));
            for (FieldBinding& b : u.bindings)
                d.field_args.push_back(FieldArg{std::move(b.local), Ident{}, b.kind, lit});
            return;
        }
    }
    for (uint32_t i = 0; i < u.positional_count; ++i)
        d.field_args.push_back(FieldArg{nullopt, Ident{}, BindingKind::Reference, lit});
    for (Ident& name : u.named_fields) {
        name.span = lit;
        d.field_args.push_back(FieldArg{std::move(name), Ident{}, BindingKind::Reference, lit});
    }
}

// How a field goes to the compiler as an argument or a local: the field
// itself (`*binding`), unless it may be unsized: a struct's last field goes as
// its binding, a reference to it, which every trait but `Pointer` formats as
// the field. A field shown bare goes through the display adapter, whose result
// formats with every other trait as the field does.
BindingKind argument_kind(const Context& cx, const Vec<Field>& fields, ContainerKind container, const FieldUses& u,
                          FieldId position) {
    const uint8_t used = u.uses[position.index()].uses;
    const bool adapted = (used & kBare) && !displays_as_itself(cx, fields[position.index()].ty);
    const bool maybe_unsized = (container == ContainerKind::Struct || container == ContainerKind::TupleStruct) &&
                               position.index() + 1 == fields.size();
    return adapted                                          ? BindingKind::AsDisplay
           : !maybe_unsized || (used & (kPointer | kCount)) ? BindingKind::Value
                                                            : BindingKind::Reference;
}

// The string as written: the fields it names become arguments after the
// user's, positional ones in index order, then named ones.
void add_field_args(const Context& cx, const Vec<Field>& fields, ContainerKind container, const FieldUses& u,
                    FormatPlan& d) {
    auto add = [&](FieldId position, const String* spelling) {
        const bool named = spelling != nullptr;
        const Field& f = fields[position.index()];
        Ident binding = f.binding();
        // A positional field has no name: its type stands for it.
        Span at = named ? f.member.span() : cx.ts()[cx.type(f.ty).range.b].span;
        binding.span = at.resolved_at(binding.span);
        d.field_args.push_back(FieldArg{named ? Opt<Ident>(Ident{*spelling, false, at}) : nullopt, std::move(binding),
                                        argument_kind(cx, fields, container, u, position), at});
    };
    // None is empty: an unused index rewrites the string (`IndexGap`).
    for (const Opt<FieldId>& p : u.positional_args) add(*p, nullptr);
    for (size_t k = 0; k < u.named_args.size(); ++k) add(u.named_args[k], &u.named_spellings[k]);
}

// A `{}` or an index the user's arguments do not cover would take a named
// field argument: the string stays as written with the fields as locals of
// their names, which it captures, so that the compiler reports the missing
// argument as in hand-written code. Returns false, adding nothing, where a
// field cannot be such a local.
bool add_captured_locals(const Context& cx, const Vec<Field>& fields, ContainerKind container, const FieldUses& u,
                         Span lit, FormatPlan& d) {
    Vec<FieldBinding> locals;
    for (size_t k = 0; k < u.named_args.size(); ++k) {
        const String& name = u.named_spellings[k];
        // A local holds a reference, which formats as the field, but for a
        // pointer; a count takes the field by value, a `usize`.
        const uint8_t used = u.uses[u.named_args[k].index()].uses;
        if (named_like_an_item(name) || (used & kPointer) || has_alias(d, name)) return false;
        const BindingKind kind = argument_kind(cx, fields, container, u, u.named_args[k]) == BindingKind::AsDisplay
                                     ? BindingKind::AsDisplay
                                 : used & kCount ? BindingKind::Value
                                                 : BindingKind::Reference;
        locals.push_back(FieldBinding{Ident{name, false, lit}, fields[u.named_args[k].index()].binding(), kind});
    }
    for (FieldBinding& local : locals) d.aliases.push_back(std::move(local));
    return true;
}

// The form of a string that parsed whole, with what that form holds written
// into `d`.
Form plan_form(const Context& cx, const Vec<Field>& fields, ContainerKind container, const FmtArguments& args,
               Str value, const Vec<Resolved>& placeholders, FieldUses& u, Span lit, FormatPlan& d) {
    if (u.unknown_trait) {
        plan_unknown_trait(value, placeholders, u, lit, d);
        return Form::UnknownTrait;
    }
    for (size_t i = 0; i < u.uses.size(); ++i)
        for (unsigned t = 0; t < kTraitCount; ++t)
            if (u.uses[i].traits & (1u << t))
                d.field_bounds.emplace_back(FieldId(static_cast<uint32_t>(i)), static_cast<Trait>(t));
    const ArgumentUses scan{u.uses,          u.positional_args, u.named_args,
                            u.implicit_uses, u.user_indices,    args.positional_count};
    const Opt<Rewrite> reason = rewrite_reason(cx, fields, scan, u.spelled);
    if (!reason) {
        add_field_args(cx, fields, container, u, d);
        return Form::AsWritten;
    }
    if (*reason == Rewrite::PastUserArguments && add_captured_locals(cx, fields, container, u, lit, d))
        return Form::AsWritten;
    d.format_text = string_literal(rewritten_text(value, placeholders));
    d.bindings = std::move(u.bindings);
    return Form::Rewritten;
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
    const bool dotted_typo = name_field_references(d, display.field_refs, fields);
    TokenStream arg_copy = d.arg_tokens;
    Cursor arg_cursor(arg_copy);
    FmtArguments args = explicit_named_args(arg_cursor);

    bool positional_allowed = true;
    for (const Field& f : fields)
        if (!f.member.is_named()) positional_allowed = false;

    const Span lit = d.format_span;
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

    // Parse, then resolve every placeholder and count from the pieces.
    const FmtParse parsed = parse_format(*value);
    const FieldLookup lookup(fields);
    auto ambiguous = [&]() -> Status {
        const TokenStream& pos = *args.first_positional;
        return Error::over(pos, pos.whole(),
                           "ambiguous reference to positional arguments by number in a " +
                               String(to_string(container)) + "; change this to a named argument");
    };
    Vec<Resolved> placeholders;
    bool malformed = false;
    QV_TRY(resolve(parsed, *value, lookup, args, lit, positional_allowed, ambiguous, placeholders, malformed));
    if (malformed) return settle(Form::AsWritten);

    FieldUses uses = record_uses(cx, fields, args, lit, format_local_underscores(fields), placeholders);
    d.recursive_self_display = uses.self_displayed;
    if (uses.self_displayed) d.recursion_guard = recursion_guard(fields);
    const Form form = plan_form(cx, fields, container, args, *value, placeholders, uses, lit, d);
    if (dotted_typo || uses.names_no_field) add_typo_locals(fields, lit, d);
    return settle(form);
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
