// The names generated code gives what it binds and declares, spelled in one
// place: the fields' bindings (`__self_name`, `_0`), a format string's locals
// (`__display_name`, `__field0`, `__pointer_p`, `__count_w`), the recursion
// guard (`_fmt`) and the formatter parameter (`__formatter`). Each starts with
// underscores, as many as keep it apart from every field of the item. They
// live in the model, not among the generators: the shorthand pass names
// locals in the strings it rewrites, and a pass includes no generator.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "derive/model/unraw.hpp"
#include "tt/base.hpp"
#include "tt/str.hpp"

namespace qv {

struct Field;
struct Enum;

// `_N`, the local a positional field is bound to.
String positional_local(uint32_t index);

// The local a display body binds a field to: `__self_name`, or `_N` for a
// positional field.
String field_binding_name(const MemberUnraw& member);

// How many leading underscores a generated name needs so that no field of
// `fields` has it: `least`, unless a field is spelled like such a name
// (underscores, then one of `words`), in which case one more than that field.
size_t generated_underscores(const Vec<Field>& fields, std::initializer_list<Str> words, size_t least = 2);

// What a rewritten format string's local holds: the field through the
// display adapter, wrapped for `{:p}`, by value for a count, or a reference.
enum class LocalRole : uint8_t { Display, Pointer, Count, Field };

// The underscores that keep the format locals of `fields` apart from them.
size_t format_local_underscores(const Vec<Field>& fields);
// `__display_name`, `__pointer0`, `__count_w`, ...: `underscores`
// underscores, the role, then the member.
String format_local(size_t underscores, LocalRole role, const MemberUnraw& member);

// The recursion guard's function: `_fmt`, with more underscores where a
// field is spelled like it.
String recursion_guard(const Vec<Field>& fields);

// The display method's formatter parameter, `__formatter` unless a field of
// the struct, or of any variant, is spelled like it; with no fields to avoid
// (the stand-by impls of an item whose model failed), `__formatter`.
Ident formatter_of(const Vec<Field>& fields);
Ident formatter_of(const Enum& input);
Ident formatter_of();

}  // namespace qv
