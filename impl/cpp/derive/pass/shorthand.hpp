// Field shorthand in format strings: `{code}`, `{0:?}`, `{ptr:p}` and counts
// such as `{x:w$}` name the fields. The pass writes one
// format plan per `#[error("...")]` of the model, which the display
// generator renders.
#pragma once

#include <utility>

#include "derive/context.hpp"
#include "derive/model/attr.hpp"
#include "derive/model/model.hpp"
#include "derive/pass/fmt_traits.hpp"
#include "tt/base.hpp"
#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

// How the display body hands a field to the format string.
enum class BindingKind : uint8_t {
    AsDisplay,  // `{field}`: through the runtime's display adapter
    Pointer,    // `{field:p}` in a rewritten string: wrapped in the runtime's `PointerArg`
    Reference,  // the field's binding, a reference to the field
    Value,      // the field itself, `*binding`: a count (`w$`), or an argument that must not be a reference
};

// A local of the display body bound to a field, which the rewritten format
// string names.
struct FieldBinding {
    Ident local;
    Ident field;  // the field's pattern binding, at the format string resolving like the field
    BindingKind kind;
};

// A field given to a format string kept as written, after the user's
// arguments: `{0}` and up as positional arguments in index order, then
// `{name}` as `name = value`.
struct FieldArg {
    Opt<Ident> name;  // none for a positional argument
    Ident field;      // the field's binding, at the field
    BindingKind kind;
    // Where the argument reports a failing format trait: the field's name,
    // or the first token of a positional field's type.
    Span at;
};

// How the display body writes the format string; each form uses its own
// members of the plan.
enum class Form : uint8_t {
    Text,          // no placeholder and no argument: `write_str` of the literal
    AsWritten,     // `write!` of the literal as written, `field_args` after the user's arguments
    UnknownTrait,  // as `AsWritten`, each of `field_args` given `&0u8`, which every trait accepts
    Rewritten,     // the literal rewritten to name `bindings`, which a match binds before the `write!`
};

// What the display body writes for one `#[error("...")]` on one struct or
// variant: the format string and arguments, the locals bound to fields, and
// the bounds the fields need.
struct FormatPlan {
    Form form = Form::Text;
    String format_text;  // the literal token's text as written, or as rewritten
    Span format_span;
    TokenStream arg_tokens;  // the attribute's, `.name` become the fields' bindings
    // Locals of the fields' own names (`local`), which the display body binds
    // before it writes, in every form: for fields the arguments name without
    // a dot, for the fields a string captures where named arguments cannot
    // go, and for every field a misspelled name could mean.
    Vec<FieldBinding> aliases;
    // The names of the aliases a `.name` inside an expression gives, each
    // declared as a function before them: a constant or unit type of the
    // name would otherwise make the alias's pattern match it.
    Vec<Ident> shadowed;
    bool recursive_self_display = false;
    // The recursion guard's function, where the display is recursive.
    String recursion_guard;
    // Ordered by (field position, trait), without duplicates.
    Vec<std::pair<FieldId, Trait>> field_bounds;
    Vec<FieldBinding> bindings;  // `Rewritten`
    // `AsWritten` and `UnknownTrait`: the fields the string names. A string
    // that names an unknown trait stays as written, its fields given
    // stand-ins, so that the compiler's error about the trait is the only
    // one.
    Vec<FieldArg> field_args;

    // Whether a value goes through the display adapter, whose trait the
    // display method then imports.
    bool uses_as_display() const;
};

// The plans of one item: the struct's, or one per variant, absent where
// there is no `#[error("...")]`.
struct FormatPlans {
    Opt<FormatPlan> strukt;
    Vec<Opt<FormatPlan>> variants;
};

// Whether `ty` is a standard type that shows with `Display` and is no path
// (a primitive, `str` or `String`, or a reference to one), so that a bare
// placeholder shows it without the display adapter.
bool displays_as_itself(const Context& cx, syntax::TypeId ty);

// Plans `display` for `fields` into `out`, which is empty: the fields the
// string names (in placeholders and counts) become arguments after the
// user's, or locals of their names that the string captures, and the string
// stays as written; for the few reasons `shorthand.cpp` lists it is rewritten
// to name bindings of the fields instead. The bounds the fields need are
// recorded. An ambiguous positional reference is an error.
Status plan_format(const Context& cx, const DisplayAttr& display, const Vec<Field>& fields, ContainerKind container,
                   FormatPlan& out);

// The plans of every `#[error("...")]` of `input` into `out`, which is empty,
// in the model's order; the first error stops it.
Status plan_formats(const Context& cx, const Input& input, FormatPlans& out);

}  // namespace qv
