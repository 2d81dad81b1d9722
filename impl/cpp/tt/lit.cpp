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
        if (s.size() < body + 1 + hashes) return nullopt;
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
                    if (v < 0 || ++n > 6) return nullopt;
                    cp = cp * 16 + static_cast<uint32_t>(v);
                }
                if (k >= s.size() - 1 || n == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return nullopt;
                append_utf8(out, cp);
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
        if (!digit) break;
        lit.digits.push_back(c);
    }
    if (lit.digits.empty()) return nullopt;
    lit.suffix = String(s.substr(i));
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
        if (v > UINT32_MAX) return nullopt;
    }
    return static_cast<uint32_t>(v);
}

}  // namespace qv
