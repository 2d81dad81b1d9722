// A format string's value parsed once into pieces: text, and placeholders
// with their argument, fill and alignment, counts and trait, each located
// by its byte offset in the value. The later stages of the format plan read
// the pieces, never the text again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "derive/pass/fmt_traits.hpp"
#include "tt/base.hpp"
#include "tt/str.hpp"

namespace qv {

// A width or a precision: `8`, `1$`, `w$`, or the precision `*`.
struct FmtCount {
    enum Kind : uint8_t { None, Literal, Index, Name, Star } kind = None;
    size_t at = 0;  // the digits or the name, without `$`; for `*`, the star
    size_t len = 0;
    uint32_t index = 0;     // Index: its value
    bool overflow = false;  // Index: too large for an argument index
};

// What a placeholder formats: the next positional argument (`{}`, `{:?}`),
// an index (`{0}`) or a name (`{code}`, `{r#type}`).
struct FmtArgument {
    enum Kind : uint8_t { Next, Index, Name } kind = Next;
    size_t at = 0;  // as written, `r#` included; empty for Next
    size_t len = 0;
    uint32_t index = 0;     // Index: its value
    bool overflow = false;  // Index: too large for an argument index
    bool raw = false;       // Name: spelled `r#name`
    Str name;               // Name: the spelling without `r#`, a view of the value
};

struct FmtPiece {
    enum Kind : uint8_t { Text, Placeholder } kind = Text;
    size_t at = 0;         // Text: its first byte; Placeholder: its `{`
    size_t end = 0;        // one past the text, or past the placeholder's `}`
    bool escapes = false;  // Text: holds `{{` or `}}`, each one brace of the output
    // Placeholder:
    FmtArgument arg;
    size_t format_spec_at = 0;  // the format spec, after the argument up to the `}`: `:` included where written
    bool has_fill = false;      // a fill written before the alignment
    char32_t fill = 0;
    char align = 0;  // `<`, `^`, `>`, or 0
    FmtCount width;
    FmtCount precision;
    Trait trait = Trait::Display;  // by the format spec's last character
    bool unknown_trait = false;    // the format spec ends in a type the compiler does not know (`Q` in `{x:Q}`)
    // False for the last piece of a malformed string, whose argument or
    // counts are read as far as it goes: its `}` is missing, or an index
    // overflows.
    bool complete = true;

    size_t format_spec_end() const { return end - 1; }
    Str format_spec(Str value) const { return value.substr(format_spec_at, format_spec_end() - format_spec_at); }
};

// The pieces of a format string's value. A malformed string (a lone `{` at
// the end, a placeholder without its `}`, an index too large) ends the
// pieces at the fault; the compiler reports it.
struct FmtParse {
    Vec<FmtPiece> pieces;
    bool malformed = false;
};

// Parses `value`, linear in its length. A `{` that starts no argument (`{ x}`)
// and `{_}` are text, as the compiler reports them.
FmtParse parse_format(Str value);

}  // namespace qv
