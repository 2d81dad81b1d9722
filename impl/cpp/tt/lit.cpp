/*
 * Converts between the text of Rust literals and their values. str_value undoes the quoting and
 * escapes of a string, and string_literal writes them, using only escapes that str_value reads
 * back. For integers, int_parts strips the radix prefix and underscores and splits off the suffix,
 * and to_u32 then computes the number, relying on int_parts to have left only digits. Nothing is
 * kept between calls, and text of the wrong form gives an empty result instead of an error.
 */
#include "tt/lit.hpp"

namespace qv {

namespace lit_detail {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The non-ASCII characters a string literal writes as `\u{...}`: controls,
// and the invisible ones that change how the text around them reads (bidi
// embeddings, overrides, isolates and marks, which the compiler denies in a
// literal by default; zero-width characters, separators, tags): sorted,
// disjoint, inclusive ranges.
struct EscapedRange {
    uint32_t lo, hi;
};

// clang-format off
constexpr EscapedRange kEscapedInLiteral[] = {
    {0x80, 0x9F},        // C1 controls
    {0xAD, 0xAD},        // soft hyphen
    {0x61C, 0x61C},      // Arabic letter mark
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space and joiners, left-to-right and right-to-left marks
    {0x2028, 0x202E},    // line and paragraph separators, bidi embeddings and overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, bidi isolates
    {0xFEFF, 0xFEFF},    // zero-width no-break space
    {0xFFF9, 0xFFFB},    // interlinear annotation
    {0xE0000, 0xE007F},  // tags
};
// clang-format on

}  // namespace
}  // namespace lit_detail

Opt<String> str_value(Str s) {
    using namespace lit_detail;
    if (s.size() >= 2 && s[0] == 'r') {
        size_t hashes = 0;
        size_t i = 1;
        while (i < s.size() && s[i] == '#') {
            hashes++;
            i++;
        }
        if (i >= s.size() || s[i] != '"') return nullopt;
        size_t body = i + 1;
        // Makes the subtraction below valid and keeps the opening quote from serving as the
        // closing one: `r"` has size 2 but needs 3.
        if (s.size() < body + 1 + hashes) return nullopt;
        // For `r#"a"#`, size 6 with one hash, body is 3 and end is 4, which leaves the one
        // character `a`.
        size_t end = s.size() - hashes - 1;
        if (s[end] != '"') return nullopt;
        for (size_t k = end + 1; k < s.size(); ++k)
            if (s[k] != '#') return nullopt;
        return String(s.substr(body, end - body));
    }
    if (s.size() < 2 || s[0] != '"' || s.back() != '"') return nullopt;
    String out;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' && i + 2 < s.size() && s[i + 1] == '\n') continue;  // CRLF reads as LF
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // Here the backslash is the last character before the closing quote, so that quote is
        // escaped and the literal has no end.
        if (i + 2 >= s.size()) return nullopt;
        char e = s[++i];
        switch (e) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case '0': out.push_back('\0'); break;
            case '\\': out.push_back('\\'); break;
            case '\'': out.push_back('\''); break;
            case '"': out.push_back('"'); break;
            case 'x': {
                if (i + 2 >= s.size() - 1) return nullopt;
                int h = hex_value(s[i + 1]), l = hex_value(s[i + 2]);
                // The first digit stops at 7, so `\x` yields ASCII only and the single byte pushed
                // is valid UTF-8.
                if (h < 0 || l < 0 || h > 7) return nullopt;
                out.push_back(static_cast<char>(h * 16 + l));
                i += 2;
                break;
            }
            case 'u': {
                if (i + 1 >= s.size() || s[i + 1] != '{') return nullopt;
                uint32_t cp = 0;
                size_t k = i + 2;
                int n = 0;
                for (; k < s.size() - 1 && s[k] != '}'; ++k) {
                    if (s[k] == '_') continue;
                    int v = hex_value(s[k]);
                    // At most six digits, not counting `_`, so cp stays within 24 bits and cannot
                    // overflow.
                    if (v < 0 || ++n > 6) return nullopt;
                    cp = cp * 16 + static_cast<uint32_t>(v);
                }
                if (k >= s.size() - 1 || n == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return nullopt;
                append_utf8(out, cp);
                // Leaves i on the `}`; the loop's own step moves past it.
                i = k;
                break;
            }
            case '\n': {
                // Line continuation: skip the newline and leading whitespace.
                while (i + 1 < s.size() - 1 &&
                       (s[i + 1] == ' ' || s[i + 1] == '\t' || s[i + 1] == '\n' || s[i + 1] == '\r'))
                    ++i;
                break;
            }
            case '\r':
                // A backslash before CRLF continues the line just as before a lone newline; a '\r'
                // without the '\n' is refused.
                if (i + 1 < s.size() && s[i + 1] == '\n') {
                    ++i;
                    while (i + 1 < s.size() - 1 &&
                           (s[i + 1] == ' ' || s[i + 1] == '\t' || s[i + 1] == '\n' || s[i + 1] == '\r'))
                        ++i;
                    break;
                }
                return nullopt;
            default: return nullopt;
        }
    }
    return out;
}

Opt<IntLit> int_parts(Str s) {
    using namespace lit_detail;
    if (s.empty() || s[0] < '0' || s[0] > '9') return nullopt;
    IntLit lit;
    size_t i = 0;
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o' || s[1] == 'b')) {
        lit.radix = s[1] == 'x' ? 16 : s[1] == 'o' ? 8 : 2;
        i = 2;
    }
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '_') continue;
        int v = hex_value(c);
        bool digit = v >= 0 && static_cast<uint32_t>(v) < lit.radix && !(lit.radix == 10 && (c < '0' || c > '9'));
        if (lit.radix == 16 && v >= 0) digit = true;
        // The first character that is no digit in this radix starts the suffix: `1u8` gives digits
        // `1` and suffix `u8`, while `0x1f` is all digits.
        if (!digit) break;
        lit.digits.push_back(c);
    }
    if (lit.digits.empty()) return nullopt;
    lit.suffix = String(s.substr(i));
    // An `e` marks an exponent only in decimal; in hex it was already taken as a digit.
    if (lit.suffix == "." ||
        (!lit.suffix.empty() &&
         (lit.suffix[0] == '.' || ((lit.suffix[0] == 'e' || lit.suffix[0] == 'E') && lit.radix == 10))))
        return nullopt;  // a float
    for (char c : lit.suffix)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return nullopt;
    return lit;
}

Opt<uint32_t> to_u32(const IntLit& lit) {
    uint64_t v = 0;
    for (char c : lit.digits) {
        v = v * lit.radix + static_cast<uint64_t>(lit_detail::hex_value(c));
        // Checked after each digit, so v is at most 2^32 - 1 before a step and the 64-bit product
        // cannot overflow. 4294967296 is refused at its last digit.
        if (v > UINT32_MAX) return nullopt;
    }
    return static_cast<uint32_t>(v);
}

String string_literal(Str value) {
    using namespace lit_detail;
    String out = "\"";
    static const char* hex = "0123456789abcdef";
    for (size_t i = 0; i < value.size(); ++i) {
        auto c = static_cast<unsigned char>(value[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default: {
                size_t len = 0;
                uint32_t cp = 0;
                // cp stays 0 for ASCII and for bytes that do not decode; both then skip the range
                // lookup.
                if (c < 0x80 || !utf8_at(value, i, cp, len)) cp = 0;
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 15]);
                } else if (cp != 0 && find_range(kEscapedInLiteral, cp)) {
                    out += "\\u{";
                    // Drops leading zero digits: for U+200B the shift falls from 20 to 12, which
                    // writes `200b`.
                    int shift = 20;
                    while (shift > 0 && (cp >> shift) == 0) shift -= 4;
                    for (; shift >= 0; shift -= 4) out.push_back(hex[(cp >> shift) & 15]);
                    out.push_back('}');
                    // The loop adds one itself, so this passes over the rest of the character: 2
                    // more for the three bytes of U+200B.
                    i += len - 1;
                } else {
                    out.push_back(static_cast<char>(c));  // other characters go over byte by byte
                }
            }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace qv
