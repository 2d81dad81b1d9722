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

struct Attrs {
    Opt<DisplayAttr> display;
    Opt<FmtAttr> fmt;
    Opt<MarkerAttr> source;
    Opt<MarkerAttr> backtrace;
    Opt<MarkerAttr> from;
    Opt<MarkerAttr> transparent;
};

// Reads the helper attributes among `attrs` into `out`, which is empty.
Status get_into(const Context& cx, const Vec<syntax::Attribute>& attrs, Attrs& out);
// The same, as a value.
Result<Attrs> get(const Context& cx, const Vec<syntax::Attribute>& attrs);

// Error over a whole attribute, from `#` to `]`.
Error attr_error(const Context& cx, const syntax::Attribute& attr, String text);

}  // namespace qv
