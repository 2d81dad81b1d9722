#include "derive/pass/shorthand.hpp"

#include <cstdint>

#include "derive/model/text_index.hpp"
#include "derive/model/xid.hpp"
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

// `__display_name`, `__pointer0`, `__field_name`, ..., with `underscores`
// leading underscores.
String local_name(size_t underscores, bool bare, Trait trait, const MemberUnraw& member) {
    String name(underscores, '_');
    name += bare ? "display" : trait == Trait::Pointer ? "pointer" : "field";
    if (member.is_named()) {
        name += '_';
        name += member.ident().bare();
    } else {
        name += decimal(member.index());
    }
    return name;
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
        size_t colon_at = s.substr(i + 1).find(':');
        size_t end = s.substr(i + 1).find('}');
        if (colon_at != Str::npos && colon_at < end) {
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

// The named field `name` of `fields`, or nullopt.
Opt<uint32_t> named_field(const Vec<Field>& fields, const IdentUnraw& name) {
    for (uint32_t i = 0; i < fields.size(); ++i)
        if (fields[i].member.is_named() && fields[i].member.ident() == name) return i;
    return nullopt;
}

// `.name` in the arguments becomes the field's binding; a field the
// arguments name without the dot gets a local of its own name.
void name_field_references(FormatPlan& d, const Vec<uint32_t>& field_refs, const Vec<Field>& fields) {
    TokenStream& args = d.arg_tokens;
    size_t next_ref = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind != Kind::Ident) continue;
        const bool dotted = next_ref < field_refs.size() && field_refs[next_ref] == i;
        if (dotted) {
            ++next_ref;
        } else {
            if (i > 0 && args[i - 1].is_punct('.')) continue;  // a field or method of something else
            if (i + 1 < args.size() && args[i + 1].is_punct('=') && !args[i + 1].joint()) continue;  // `name =`
        }
        Opt<uint32_t> field = named_field(fields, IdentUnraw(args.ident(i)));
        if (!field) continue;
        if (dotted) {
            Ident binding = fields[*field].binding();
            binding.span = args[i].span.resolved_at(binding.span);
            args.set_ident(i, binding);
        } else {
            const Field& f = fields[*field];
            bool seen = false;
            for (const FieldBinding& a : d.aliases) seen = seen || a.local.text == f.member.ident().bare();
            if (!seen) d.aliases.push_back(FieldBinding{f.member.ident().to_local(), f.binding(), BindingKind::Plain});
        }
    }
}

// Whether `ty` is a standard type that shows with `Display` and is no path
// (a primitive, `str` or `String`, or a reference to one): a bare
// placeholder then needs no adapter to tell.
bool plainly_displayed(const Context& cx, syntax::TypeId ty) {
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

// Whether a format spec takes its width or precision from an argument
// (`{:w$}`, `{:.1$}`, `{:.*}`).
bool refers_to_arguments(Str spec) { return spec.find('$') != Str::npos || spec.find('*') != Str::npos; }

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

}  // namespace
}  // namespace shorthand_detail

bool FormatPlan::uses_as_display() const {
    for (const Vec<FieldBinding>* list : {&bindings, &field_args})
        for (const FieldBinding& b : *list)
            if (b.kind == BindingKind::AsDisplay) return true;
    return false;
}

Status plan_format(const Context& cx, const DisplayAttr& display, const Vec<Field>& fields, ContainerKind container,
                   FormatPlan& d) {
    d.format_text = display.format_text;
    d.format_span = display.format_span;
    d.arg_tokens = display.arg_tokens;
    d.needs_write_macro = !d.arg_tokens.empty();
    shorthand_detail::name_field_references(d, display.field_refs, fields);
    TokenStream arg_copy = d.arg_tokens;
    Cursor arg_cursor(arg_copy);
    FmtArguments args = explicit_named_args(arg_cursor);

    bool positional_allowed = true;
    for (const Field& f : fields)
        if (!f.member.is_named()) positional_allowed = false;

    const Span lit = d.format_span;
    // Generated locals start with underscores and one of these words; with
    // enough underscores no field of the list shares the name.
    const size_t underscores = generated_underscores(fields, {"display", "field", "pointer"});
    Opt<String> value = str_value(d.format_text);
    if (!value) return {};  // not a plain string (a suffix): the compiler rejects it in the call
    Str read = *value;
    String out;
    bool self_displayed = false;
    Vec<FieldBinding> bindings;
    // Per field: the traits its placeholders ask for (bit per Trait) and the
    // kinds of local already bound for it (display, pointer, other).
    struct FieldUse {
        uint16_t traits = 0;
        uint8_t locals = 0;
    };
    Vec<FieldUse> uses;
    // Named fields by name, once the list is long enough for an index to pay.
    auto name_of = [&fields](uint32_t i) { return fields[i].member.ident().bare(); };
    TextIndex by_name;
    const bool indexed = fields.size() > 8;
    if (indexed)
        for (uint32_t i = 0; i < fields.size(); ++i)
            if (fields[i].member.is_named()) by_name.insert(i, name_of);
    // The compiler reports an unknown trait at an offset into the literal,
    // which a rewrite would move: such a string goes to the compiler as
    // written, each field it names given as an argument that formats with
    // any trait, so that error is the only one.
    const bool verbatim = shorthand_detail::has_unknown_trait(read);
    Vec<bool> field_named;
    if (verbatim)
        for (size_t i = 0; i < fields.size(); ++i) field_named.push_back(false);
    Vec<Ident> named_fields;
    uint32_t positional_count = 0;  // one past the highest positional field named
    // Whether the string can reach the compiler as written, with the fields
    // as arguments; it cannot where a field's argument would need a name the
    // format string cannot spell (a raw one), one field is shown both through
    // the display adapter and as itself, or the derive's positional arguments
    // would change what the string's own `{}`, `$` and `*` refer to.
    bool stays = true;
    bool implicit_positional = false;  // a `{}`, `{:?}` or `{7}` that takes a positional argument
    Vec<uint32_t> named_args;          // field positions, in order of first use
    Vec<String> named_spellings;       // each one's name as its placeholders write it
    Vec<int32_t> positional_args;      // per index: the field position, or -1 while unused

    if (read.find('}') != Str::npos) d.needs_write_macro = true;

    while (true) {
        size_t brace = read.find('{');
        if (brace == Str::npos) break;
        d.needs_write_macro = true;
        out.append(read.substr(0, brace + 1));
        read.remove_prefix(brace + 1);
        if (!read.empty() && read.front() == '{') {  // `{{`
            out.push_back('{');
            read.remove_prefix(1);
            continue;
        }

        // The member the placeholder names. Malformed strings stop the
        // expansion and reach the compiler as written.
        if (read.empty()) return {};  // a lone `{` at the end
        Opt<MemberUnraw> member;
        bool raw = false;
        char first = read.front();
        if (shorthand_detail::is_ascii_digit(first)) {
            Str digits = shorthand_detail::take_int(read);
            if (!positional_allowed && args.first_positional) {
                const TokenStream& pos = *args.first_positional;
                return Error::over(pos, 0, pos.size(),
                                   "ambiguous reference to positional arguments by number in a " +
                                       String(to_string(container)) + "; change this to a named argument");
            }
            Opt<uint32_t> index = shorthand_detail::to_index(digits);
            if (!index) return {};  // too large for the compiler's argument index
            member = MemberUnraw::unnamed(*index, lit);
        } else if (is_xid_start(first_code_point(read).value)) {
            // `{r#type}` names the field as `{type}` does.
            raw = read.starts_with("r#") && read.size() > 2 && is_xid_start(first_code_point(read.substr(2)).value);
            if (raw) read.remove_prefix(2);
            String name(shorthand_detail::take_ident(read));
            if (name == "_" && !raw) {
                out += name;
                continue;
            }
            IdentUnraw ident(Ident{name, raw, lit});
            if (!raw && shorthand_detail::contains_sorted(args.explicit_names, ident)) {  // the user's own argument
                out += name;
                continue;
            }
            member = MemberUnraw::named(std::move(ident));
        } else {
            // `{}`, `{:?}`, ...: the next positional argument.
            if (first == '}' || first == ':') implicit_positional = true;
            size_t close = shorthand_detail::placeholder_end(read);
            if (close != Str::npos && shorthand_detail::refers_to_arguments(read.substr(0, close))) stays = false;
            continue;
        }

        // The format spec after the member stays in the unread text and
        // reaches the output on the next pass.
        size_t close = shorthand_detail::placeholder_end(read);
        if (close == Str::npos) return {};  // a placeholder without its `}`
        Str format_spec = read.substr(0, close);
        if (shorthand_detail::refers_to_arguments(format_spec)) stays = false;
        Trait trait = shorthand_detail::trait_of(format_spec);
        bool bare = format_spec.empty();

        if (member->is_named() && member->ident().ident().text == "self") {
            if (trait == Trait::Display) self_displayed = true;
            out += "self";
            continue;
        }

        // The field with this member: a positional field sits at its index.
        size_t position = fields.size();
        if (!member->is_named()) {
            if (member->index() < fields.size() && fields[member->index()].member == *member)
                position = member->index();
        } else if (indexed) {
            if (Opt<uint32_t> p = by_name.find(member->ident().bare(), name_of)) position = *p;
        } else {
            for (size_t i = 0; i < fields.size() && position == fields.size(); ++i)
                if (fields[i].member == *member) position = i;
        }
        if (position == fields.size()) {
            if (!member->is_named()) implicit_positional = true;  // the user's positional argument, or none
            if (member->is_named() && member->ident().ident().raw) out += "r#";
            out += member->to_string();
            continue;
        }
        if (verbatim) {
            if (!member->is_named()) {
                if (positional_count <= member->index()) positional_count = member->index() + 1;
            } else if (!field_named[position]) {
                field_named[position] = true;
                named_fields.push_back(member->ident().to_local());
            }
            continue;
        }
        // The compiler takes no raw name in a format string.
        if (raw) stays = false;
        if (uses.empty()) uses.reserve(fields.size());
        while (uses.size() < fields.size()) uses.push_back(FieldUse{});
        FieldUse& use = uses[position];
        use.traits = static_cast<uint16_t>(use.traits | (1u << static_cast<unsigned>(trait)));

        String local = shorthand_detail::local_name(underscores, bare, trait, *member);
        while (shorthand_detail::contains(args.explicit_names, local, lit)) {
            String bumped = "_";
            bumped += local;
            local = std::move(bumped);
        }
        out += local;
        // The local is a function of the field and its kind: bound at its first use.
        const uint8_t kind = bare ? 1 : trait == Trait::Pointer ? 2 : 4;
        if (stays) {
            if (use.locals == 0 && member->is_named()) {
                const Ident& declared = fields[position].member.ident().ident();
                if (declared.raw || member->ident().to_local().raw) stays = false;
                // The compiler normalizes an argument's name but not the
                // string: a placeholder not in NFC could not name it.
                if (member->ident().ident().text != member->ident().bare()) stays = false;
                named_args.push_back(static_cast<uint32_t>(position));
                named_spellings.push_back(member->ident().ident().text);
            } else if (member->is_named()) {
                // The argument's name is matched as the string spells it: two
                // spellings of one field (composed and decomposed) are two names.
                for (size_t k = 0; k < named_args.size(); ++k)
                    if (named_args[k] == position && named_spellings[k] != member->ident().ident().text) stays = false;
            } else if (use.locals == 0) {
                while (positional_args.size() <= member->index()) positional_args.push_back(-1);
                positional_args[member->index()] = static_cast<int32_t>(position);
            }
            // The adapter's view and the field itself are different arguments.
            if ((use.locals | kind) & 1 && (use.locals | kind) != 1) stays = false;
        }
        if (use.locals & kind) continue;
        use.locals = static_cast<uint8_t>(use.locals | kind);

        // Located at the format string, resolving like the field's binding.
        Ident field_ident = fields[position].binding();
        field_ident.span = lit.resolved_at(field_ident.span);
        const bool adapted = bare && !shorthand_detail::plainly_displayed(cx, fields[position].ty);
        const BindingKind binding = adapted                   ? BindingKind::AsDisplay
                                    : trait == Trait::Pointer ? BindingKind::Pointer
                                                              : BindingKind::Plain;
        bindings.push_back(
            FieldBinding{IdentUnraw(Ident{local, false, lit}).to_local(), std::move(field_ident), binding});
    }

    d.recursive_self_display = self_displayed;
    if (self_displayed) {  // the guard function is named like no field
        d.recursion_guard.assign(generated_underscores(fields, {"fmt"}, 1), '_');
        d.recursion_guard += "fmt";
    }
    if (verbatim) {
        for (uint32_t i = 0; i < positional_count; ++i) {
            d.field_args.push_back(FieldBinding{Ident{}, Ident{}, BindingKind::StandIn});
            d.field_arg_spans.push_back(lit);
        }
        for (Ident& name : named_fields) {
            name.span = lit;
            d.field_args.push_back(FieldBinding{std::move(name), Ident{}, BindingKind::StandIn});
            d.field_arg_spans.push_back(lit);
        }
        return {};
    }

    d.field_bounds.clear();
    for (size_t i = 0; i < uses.size(); ++i)
        for (unsigned t = 0; t < kTraitCount; ++t)
            if (uses[i].traits & (1u << t))
                d.field_bounds.emplace_back(static_cast<uint32_t>(i), static_cast<Trait>(t));
    // Positional arguments must be 0.. without a gap, each used. A `{}` or
    // a number that names no field takes a positional argument of the
    // user's, or else the next one the derive adds, named ones included.
    if (implicit_positional && (!positional_args.empty() || !named_args.empty())) stays = false;
    for (int32_t p : positional_args)
        if (p < 0) stays = false;
    if (stays) {
        auto add = [&](uint32_t position, const String* spelling) {
            const bool named = spelling != nullptr;
            const Field& f = fields[position];
            const uint8_t locals = uses[position].locals;
            Ident binding = f.binding();
            // A positional field has no name: its type stands for it.
            Span at = named ? f.member.span() : cx.ts()[cx.type(f.ty).range.b].span;
            binding.span = at.resolved_at(binding.span);
            // The field itself (`*binding`), unless it may be unsized: a
            // struct's last field goes as its binding, a reference to it,
            // which every trait but `Pointer` formats as the field.
            const bool adapted = locals == 1 && !shorthand_detail::plainly_displayed(cx, f.ty);
            const bool maybe_unsized =
                (container == ContainerKind::Struct || container == ContainerKind::TupleStruct) &&
                position + 1 == fields.size();
            const BindingKind kind = adapted                        ? BindingKind::AsDisplay
                                     : !maybe_unsized || locals & 2 ? BindingKind::Deref
                                                                    : BindingKind::Plain;
            d.field_args.push_back(
                FieldBinding{named ? Ident{*spelling, false, at} : Ident{}, std::move(binding), kind});
            d.field_arg_spans.push_back(at);
        };
        for (int32_t p : positional_args) add(static_cast<uint32_t>(p), nullptr);
        for (size_t k = 0; k < named_args.size(); ++k) add(named_args[k], &named_spellings[k]);
        return {};
    }
    out.append(read);
    d.format_text = string_literal(out);
    d.bindings = std::move(bindings);
    return {};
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
