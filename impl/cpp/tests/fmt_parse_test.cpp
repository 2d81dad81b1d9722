/*
 * Pins how parse_format cuts a format string into text and placeholder pieces, which byte offsets
 * it records and where it stops on a malformed string. For each table row, describe turns the
 * parsed pieces into short text with the help of num, offsets and count_of, and the joined text is
 * compared with the expected one. A mismatch therefore shows the complete parse at once. The last
 * test covers size instead of syntax.
 */
#include <gtest/gtest.h>

#include <string>

#include "tt/str.hpp"
#include "derive/pass/fmt_parse.hpp"

namespace qv {
namespace {

std::string num(uint64_t v) {
    String d = decimal(v);
    return std::string(d.data(), d.size());
}

// Writes a start and a length in bytes, unlike pieces, which are written as start and exclusive
// end. In `{x:>8}` the width is `@4+1`.
std::string offsets(size_t at, size_t len) {
    std::string out = "@";
    out += num(at);
    out += '+';
    out += num(len);
    return out;
}

// Gives the kind and place of a count but not a literal's value or a name's text. The range leaves
// out the `$`: in `{x:*^w$.prec$e}` the width is `name@5+1`.
std::string count_of(const FmtCount& c) {
    std::string out;
    switch (c.kind) {
        case FmtCount::None: return out;
        case FmtCount::Literal: out += "lit"; break;
        case FmtCount::Index:
            out += "index";
            // An index that overflowed is shown as `!`, so no expected text depends on the number
            // stored for it.
            out += c.overflow ? std::string("!") : num(c.index);
            break;
        case FmtCount::Name: out += "name"; break;
        case FmtCount::Star: out += "star"; break;
    }
    out += offsets(c.at, c.len);
    return out;
}

// One piece as the table writes it: `text[at,end)`, with ` esc` for
// escapes; a placeholder as `{at,end arg ...}` with its parts.
std::string describe(Str value, const FmtPiece& p) {
    std::string out = p.kind == FmtPiece::Text ? "text[" : "{";
    out += num(p.at);
    out += ',';
    out += num(p.end);
    if (p.kind == FmtPiece::Text) {
        // Only doubled braces count as escapes: `a {{b}} c` is marked, while the lone brace in
        // `stray } here` is not.
        out += p.escapes ? ") esc" : ")";
        return out;
    }
    switch (p.arg.kind) {
        case FmtArgument::Next: out += " next"; break;
        case FmtArgument::Index:
            out += " index";
            out += p.arg.overflow ? std::string("!") : num(p.arg.index);
            out += offsets(p.arg.at, p.arg.len);
            break;
        case FmtArgument::Name:
            // The name is printed without `r#`, but its range includes it: `{r#type:?}` gives
            // `raw:type@1+6`.
            out += p.arg.raw ? " raw:" : " name:";
            out.append(p.arg.name.data(), p.arg.name.size());
            out += offsets(p.arg.at, p.arg.len);
            break;
    }
    // An incomplete placeholder has no spec to show, so the description ends here. Its end is
    // where reading stopped: 12 for `{99999999999}`, just before the closing brace.
    if (!p.complete) {
        out += " incomplete}";
        return out;
    }
    // The spec is looked up in the string that was parsed, so the same value must be passed in. It
    // includes the leading colon.
    Str spec = p.format_spec(value);
    out += " spec=";
    out.append(spec.data(), spec.size());
    if (p.has_fill) {
        // The fill is printed as a number, `*` as 42 and `}` as 125, so a brace used as fill
        // cannot be mistaken for the closing one.
        out += " fill=";
        out += num(static_cast<uint32_t>(p.fill));
    }
    if (p.align) {
        out += " align=";
        out += p.align;
    }
    if (p.width.kind != FmtCount::None) {
        out += " w=";
        out += count_of(p.width);
    }
    if (p.precision.kind != FmtCount::None) {
        out += " p=";
        out += count_of(p.precision);
    }
    out += ' ';
    out += info(p.trait).name;
    // An unrecognized type still carries a trait, so `{x:Q}` reads `Display unknown`; the flag is
    // what tells it from a plain `{x}`.
    if (p.unknown_trait) out += " unknown";
    out += '}';
    return out;
}

struct ParseCase {
    const char* value;
    const char* pieces;  // each piece described, separated by ` | `; a malformed string ends in ` | malformed`
};

// An overflowing argument index leaves its placeholder incomplete, while an overflowing width
// index leaves it complete. Both make the string malformed, and the `{x}` that follows yields no
// piece.
const ParseCase kParse[] = {
    {"", ""},
    {"plain", "text[0,5)"},
    {"a {{b}} c", "text[0,9) esc"},
    {"stray } here", "text[0,12)"},
    {"{}", "{0,2 next spec= Display}"},
    {"{:?}", "{0,4 next spec=:? Debug}"},
    {"x{0}y", "text[0,1) | {1,4 index0@2+1 spec= Display} | text[4,5)"},
    {"{007:x}", "{0,7 index7@1+3 spec=:x LowerHex}"},
    {"{code}", "{0,6 name:code@1+4 spec= Display}"},
    {"{r#type:?}", "{0,10 raw:type@1+6 spec=:? Debug}"},
    {"{r#}", "{0,4 name:r@1+1 spec=# Display}"},  // `#` after `r` starts no raw name
    {"{_} {_x}", "text[0,4) | {4,8 name:_x@5+2 spec= Display}"},
    {"{ x} {-}", "text[0,8)"},  // a `{` that starts no argument is text
    {"{x:>8}", "{0,6 name:x@1+1 spec=:>8 align=> w=lit@4+1 Display}"},
    {"{x:*^w$.prec$e}", "{0,15 name:x@1+1 spec=:*^w$.prec$e fill=42 align=^ w=name@5+1 p=name@8+4 LowerExp}"},
    {"{0:}>8}", "{0,7 index0@1+1 spec=:}>8 fill=125 align=> w=lit@5+1 Display}"},  // the fill is a brace
    {"{:+#010.3x}", "{0,11 next spec=:+#010.3x w=lit@5+2 p=lit@8+1 LowerHex}"},
    {"{:0$}", "{0,5 next spec=:0$ w=index0@2+1 Display}"},  // `0$` is a count, not the zero flag
    {"{:1$.*}", "{0,7 next spec=:1$.* w=index1@2+1 p=star@5+1 Display}"},
    {"{x:w}", "{0,5 name:x@1+1 spec=:w Display unknown}"},  // a name without `$` is the type
    {"{x:Q} {y:>8q} {z:x?}",
     "{0,5 name:x@1+1 spec=:Q Display unknown} | text[5,6) | "
     "{6,13 name:y@7+1 spec=:>8q align=> w=lit@10+1 Display unknown} | text[13,14) | "
     "{14,20 name:z@15+1 spec=:x? Debug}"},
    {"{x:p}", "{0,5 name:x@1+1 spec=:p Pointer}"},
    {"{b!}", "{0,4 name:b@1+1 spec=! Display}"},  // a spec without `:`: as written, for the compiler
    {"caf\xc3\xa9 {caf\xc3\xa9}", "text[0,6) | {6,13 name:caf\xc3\xa9@7+5 spec= Display}"},
    // Malformed: the pieces end at the fault.
    {"a {", "text[0,2) | malformed"},
    {"a {x", "text[0,2) | {2,4 name:x@3+1 incomplete} | malformed"},
    {"{x} {0:>8", "{0,3 name:x@1+1 spec= Display} | text[3,4) | {4,9 index0@5+1 incomplete} | malformed"},
    {"{99999999999} {x}", "{0,12 index!@1+11 incomplete} | malformed"},
    {"{:99999999999$} {x}", "{0,15 next spec=:99999999999$ w=index!@2+11 Display} | malformed"},
};

TEST(FmtParse, Pieces) {
    for (const ParseCase& c : kParse) {
        Str value(c.value);
        FmtParse parsed = parse_format(value);
        std::string got;
        for (const FmtPiece& p : parsed.pieces) {
            if (!got.empty()) got += " | ";
            got += describe(value, p);
        }
        // The pieces found before the fault are compared too; with none, the word stands alone,
        // without a separator.
        if (parsed.malformed) got += got.empty() ? "malformed" : " | malformed";
        EXPECT_EQ(got, c.pieces) << c.value;
    }
}

// Many placeholders followed by a long text: each byte is read a bounded
// number of times.
TEST(FmtParse, LongLiteral) {
    // The placeholders take 30,000 bytes and the tail 1,048,576. Scanning the tail again for each
    // placeholder would read over ten billion bytes.
    String value;
    for (int i = 0; i < 10000; ++i) value += "{a}";
    value += String(1 << 20, 'x');
    FmtParse parsed = parse_format(value);
    // One piece for each placeholder and one for the whole tail. This must be an ASSERT, since
    // back() below needs a piece to exist.
    ASSERT_EQ(parsed.pieces.size(), 10001u);
    EXPECT_FALSE(parsed.malformed);
    EXPECT_EQ(parsed.pieces.back().kind, FmtPiece::Text);
    EXPECT_EQ(parsed.pieces.back().end, value.size());
}

}  // namespace
}  // namespace qv
