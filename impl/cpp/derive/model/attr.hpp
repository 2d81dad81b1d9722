// The records of the helper attributes (`#[error(...)]`, `#[source]`,
// `#[from]`, `#[backtrace]`) and their parsing.
#pragma once

#include <utility>

#include "derive/context.hpp"
#include "syntax/cursor.hpp"
#include "syntax/tree.hpp"
#include "tt/base.hpp"
#include "tt/tt.hpp"

namespace qv {

// A formatting trait a placeholder can require, in this order.
enum class Trait : uint8_t {
#define QV_FMT_TRAIT(name, type) name,
#include "derive/pass/fmt_traits.def"
#undef QV_FMT_TRAIT
};

struct TraitInfo {
    const char* name;  // in `::core::fmt`
    const char* type;  // the format spec's type that selects it, "" for none
};

inline constexpr TraitInfo kTraits[] = {
#define QV_FMT_TRAIT(name, type) {#name, type},
#include "derive/pass/fmt_traits.def"
#undef QV_FMT_TRAIT
};
inline constexpr size_t kTraitCount = sizeof(kTraits) / sizeof(kTraits[0]);

inline const TraitInfo& info(Trait t) { return kTraits[static_cast<size_t>(t)]; }

// How the display body hands a field to the format string.
enum class BindingKind : uint8_t {
    AsDisplay,  // `{field}`: through the runtime's `AsDisplay`
    Pointer,    // `{field:p}`: wrapped in the runtime's `Var`
    Plain,      // any other trait: the field's binding itself
    Deref,      // an argument for any trait but bare `Display`: the field itself, `*binding`
};

// A local of the display body bound to a field, which the rewritten format
// string names.
struct FieldBinding {
    Ident local;
    Ident field;  // the field's pattern binding, at the format string resolving like the field
    BindingKind kind;
};

// `#[error("format", args...)]`
struct Display {
    const syntax::Attribute* attribute = nullptr;
    String format_text;  // the literal token's text as written (or as rewritten)
    Span format_span;
    TokenStream arg_tokens;
    // The entries of `arg_tokens` written as `.name`.
    Vec<uint32_t> field_refs;
    // Fields that the arguments name without a dot: the display body gives
    // each a local of the field's own name (`local`) bound to the field.
    Vec<FieldBinding> aliases;
    bool needs_write_macro = false;
    bool uses_as_display = false;
    bool recursive_self_display = false;
    // The recursion guard's function: `_fmt` unless a field is spelled like it.
    String recursion_guard = "_fmt";
    // Ordered by (field position, trait), without duplicates.
    Vec<std::pair<uint32_t, Trait>> field_bounds;
    Vec<FieldBinding> bindings;
    // When the format string can go to the compiler as the user wrote it, the
    // fields it names are arguments after the user's own: `{0}` and up as
    // positional arguments in index order, then `{name}` as `name = value`.
    // A positional argument has an empty `local`.
    Vec<FieldBinding> field_args;
    // Where each of `field_args` reports a failing format trait: the field's
    // name, or the first token of a positional field's type.
    Vec<Span> field_arg_spans;
    // A format string naming an unknown trait stays as written; the fields it
    // names get stand-in arguments: this many positional ones before the
    // user's arguments, and these names (at the format string) after them.
    uint32_t stand_in_positionals = 0;
    Vec<Ident> stand_in_names;
};

// `#[error(fmt = path)]`
struct Fmt {
    const syntax::Attribute* attribute = nullptr;
    TokenStream formatter_path;
};

struct Source {
    const syntax::Attribute* attribute = nullptr;
    Span span;
};

struct From {
    const syntax::Attribute* attribute = nullptr;
    Span span;
};

struct Transparent {
    const syntax::Attribute* attribute = nullptr;
    Span span;
};

struct Attrs {
    Opt<Display> display;
    Opt<Fmt> fmt;
    Opt<Source> source;
    const syntax::Attribute* backtrace = nullptr;
    Opt<From> from;
    Opt<Transparent> transparent;
};

// Reads the helper attributes among `attrs` into `out`, which is empty.
Status get_into(const Context& cx, const Vec<syntax::Attribute>& attrs, Attrs& out);
// The same, as a value.
Result<Attrs> get(const Context& cx, const Vec<syntax::Attribute>& attrs);

// Error over a whole attribute, from `#` to `]`.
Error attr_error(const Context& cx, const syntax::Attribute& attr, String text);

}  // namespace qv
