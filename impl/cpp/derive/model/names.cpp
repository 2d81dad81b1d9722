/*
 * Makes up the names of the locals in generated code and keeps them apart from the user's field
 * names. The means is a run of leading underscores, one longer than on any field name that could
 * clash. The count is worked out over the whole field list first, and the names are then built
 * from it.
 */
#include "derive/model/names.hpp"

#include "derive/model/model.hpp"

namespace qv {

String positional_local(uint32_t index) {
    // Built by appending: `"_" + decimal(n)` inserts at the front, which
    // g++ 12 at -O2 mistakes for an overlapping copy (-Wrestrict).
    String name = "_";
    name += decimal(index);
    return name;
}

String field_binding_name(const MemberUnraw& member) {
    if (!member.is_named()) return positional_local(member.index());
    String name = "__self_";
    name += member.ident().bare();
    return name;
}

// With the word `fmt` and `least` 1, a field `fmt` leaves the count at 1, while `_fmt` raises it
// to 2 and the generated name becomes `__fmt`. Names made up of underscores alone cannot clash and
// are skipped.
size_t generated_underscores(const Vec<Field>& fields, std::initializer_list<Str> words, size_t least) {
    size_t need = least;
    for (const Field& f : fields) {
        if (!f.member.is_named()) continue;
        Str name = f.member.ident().bare();
        size_t underscores = name.find_first_not_of('_');
        if (underscores == Str::npos || underscores + 1 < need) continue;
        name.remove_prefix(underscores);
        // A prefix is enough to count, since `format_local` puts the field's name or index after
        // the word.
        for (Str w : words)
            if (name.starts_with(w)) need = underscores + 1;
    }
    return need;
}

namespace names_detail {
namespace {

Str word_of(LocalRole role) {
    switch (role) {
        case LocalRole::Display: return "display";
        case LocalRole::Pointer: return "pointer";
        case LocalRole::Count: return "count";
        case LocalRole::Field: return "field";
    }
    return "field";
}

Ident formatter_with(size_t underscores) {
    return Ident{String(underscores, '_') + "formatter", false, Span::call_site()};
}

}  // namespace
}  // namespace names_detail

size_t format_local_underscores(const Vec<Field>& fields) {
    // These must be the words `word_of` returns; a role missing here could produce a name that a
    // field already has.
    return generated_underscores(fields, {"display", "field", "pointer", "count"});
}

// `underscores` should come from `format_local_underscores` over the same fields. With 2, the
// display local of field `path` is `__display_path`, and the field local of index 0 is `__field0`.
String format_local(size_t underscores, LocalRole role, const MemberUnraw& member) {
    String name(underscores, '_');
    name += names_detail::word_of(role);
    if (member.is_named()) {
        name += '_';
        name += member.ident().bare();
    } else {
        name += decimal(member.index());
    }
    return name;
}

String recursion_guard(const Vec<Field>& fields) {
    String name(generated_underscores(fields, {"fmt"}, 1), '_');
    name += "fmt";
    return name;
}

Ident formatter_of(const Vec<Field>& fields) {
    return names_detail::formatter_with(generated_underscores(fields, {"formatter"}));
}

// One name serves the whole enum, so the variant with the greatest need decides: a field
// `__formatter` in any of them forces at least three underscores.
Ident formatter_of(const Enum& input) {
    size_t need = 2;
    for (const Variant& v : input.variants) {
        size_t variant_need = generated_underscores(v.fields, {"formatter"});
        if (variant_need > need) need = variant_need;
    }
    return names_detail::formatter_with(need);
}

Ident formatter_of() { return names_detail::formatter_with(2); }

}  // namespace qv
