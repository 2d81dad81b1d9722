// The records of the helper attributes (`#[error(...)]`, `#[source]`,
// `#[from]`, `#[backtrace]`) as written, and their parsing.
#pragma once

#include "derive/context.hpp"
#include "syntax/cursor.hpp"
#include "syntax/tree.hpp"
#include "tt/base.hpp"
#include "tt/tt.hpp"

namespace qv {

// `#[error("format", args...)]` as written.
struct DisplayAttr {
    const syntax::Attribute* attribute = nullptr;
    String format_text;  // the literal token's text
    Span format_span;
    // The arguments after the string: `.0` becomes the local `_0`, `.name`
    // the identifier `name`, which the shorthand pass names after the field.
    TokenStream arg_tokens;
    // The entries of `arg_tokens` written as `.name`.
    Vec<uint32_t> field_refs;
};

// `#[error(fmt = path)]`
struct FmtAttr {
    const syntax::Attribute* attribute = nullptr;
    TokenStream formatter_path;
};

// An attribute that is only there or not: `#[source]`, `#[from]`,
// `#[backtrace]` and `#[error(transparent)]`.
struct MarkerAttr {
    const syntax::Attribute* attribute = nullptr;
    // Where generated code reports on it: the whole attribute (its name when
    // the host cannot join), or the word `transparent`.
    Span span;
};

// The helper attributes, one per row of attrs.def.
enum class AttrKind : uint8_t {
#define QV_ATTR(kind, ...) kind,
#include "derive/model/attrs.def"
};

// Where a helper attribute belongs.
enum class AttrPlace : uint8_t {
    Field,      // on a field
    Top,        // on a struct, an enum or a variant; on a field it is reported
                // by the field's own check, after the rules of its list
    TopInList,  // the same, reported while the field list is read
};

// What the checks know of one helper attribute: a row of attrs.def.
struct AttrRule {
    AttrKind kind;
    AttrPlace place;
    const char* misplaced;      // where it does not belong
    const char* not_on_struct;  // on a struct, or nullptr
    const char* duplicate;      // a second one
    bool inherited;             // by a variant from its enum
};

inline constexpr AttrRule kAttrRules[] = {
#define QV_ATTR(kind, member, record, place, misplaced, not_on_struct, duplicate, inherited) \
    {AttrKind::kind, AttrPlace::place, misplaced, not_on_struct, duplicate, inherited},
#include "derive/model/attrs.def"
};

inline const AttrRule& rule(AttrKind kind) { return kAttrRules[static_cast<size_t>(kind)]; }

// Two attributes that cannot stand on one struct, enum or variant: the error
// goes at `second`.
struct AttrConflict {
    AttrKind first;
    AttrKind second;
    const char* message;
};

inline constexpr AttrConflict kAttrConflicts[] = {
#define QV_ATTR_CONFLICT(first, second, message) {AttrKind::first, AttrKind::second, message},
#include "derive/model/attrs.def"
};

// The helper attributes of one struct, enum, variant or field.
struct Attrs {
#define QV_ATTR(kind, member, record, ...) Opt<record> member;
#include "derive/model/attrs.def"

    // The attribute of `kind` among these, or nullptr.
    const syntax::Attribute* find(AttrKind kind) const;
    // Whether one of the inherited attributes is here.
    bool any_inherited() const;
    // A variant's attributes: the enum's inherited ones when it has none.
    void inherit(const Attrs& item);
};

// Reads the helper attributes among `attrs` into `out`, which is empty.
Status get_into(const Context& cx, const Vec<syntax::Attribute>& attrs, Attrs& out);
// The same, as a value.
Result<Attrs> get(const Context& cx, const Vec<syntax::Attribute>& attrs);

// Error over a whole attribute, from `#` to `]`.
Error attr_error(const Context& cx, const syntax::Attribute& attr, String text);

}  // namespace qv
