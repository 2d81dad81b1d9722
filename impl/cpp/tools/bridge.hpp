// The Rust bridge's side of the wire, in C++, for the fuzz target and the
// unit tests: the input it sends (`encode` in impl/src/wire.rs), the checks
// it makes of an answer (`decode` there) and the tokens it builds from a
// checked one (`build` there, with the compiler's own checks of literals and
// source runs). The rules follow those functions; a change to them changes
// this file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tt/xid.hpp"
#include "ffi/wire.hpp"
#include "tt/chars.hpp"
#include "tt/keywords.hpp"
#include "tt/lexer.hpp"
#include "tt/tt.hpp"

namespace qv::bridge {

// An input as the bridge sends it: the bytes, and for each span handle from
// Span::kFirstInput whether it is a token's rather than a group's.
struct Input {
    std::string bytes;
    std::vector<bool> is_token;
};

// A decoded answer: the tokens the bridge builds, or why it refuses.
struct Answer {
    bool ok = false;
    std::string error;
    TokenStream tokens;
};

namespace detail {

inline void u32(std::string& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// The character of the UTF-8 sequence at `s[i]`, advancing `i`; false when
// the bytes there are no well-formed sequence.
inline bool next_char(std::string_view s, size_t& i, char32_t& c) {
    uint32_t v = 0;
    size_t len = 0;
    if (!utf8_at(Str(s.data(), s.size()), i, v, len)) return false;
    c = v;
    i += len;
    return true;
}

inline bool utf8(std::string_view s) {
    char32_t c = 0;
    for (size_t i = 0; i < s.size();)
        if (!next_char(s, i, c)) return false;
    return true;
}

// `blank` of the bridge: empty or all `char::is_whitespace`.
inline bool blank(std::string_view s) {
    char32_t c = 0;
    for (size_t i = 0; i < s.size();) {
        if (!next_char(s, i, c)) return false;
        bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                     (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                     c == 0x3000;
        if (!space) return false;
    }
    return true;
}

// `valid_ident` of the bridge: `Ident::new` (`new_raw` when `raw`) accepts
// the text; its non-ASCII characters are trusted.
inline bool valid_ident(std::string_view text, bool raw) {
    if (text.empty() || char_class(text[0]) == kDigitChar) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x80 && !is_ident_char(c)) return false;
    return !raw || !is_keyword(Str(text.data(), text.size()), NeverRaw);
}

// `punct_char` of the bridge: the characters `Punct::new` accepts.
inline bool punct_char(uint8_t c) { return c < 0x80 && (char_class(static_cast<char>(c)) == kPunctChar || c == '\''); }

// The one token `text` lexes to, when it lexes to one.
inline bool lexes_to_one(std::string_view text, Token& t, std::string& t_text) {
    LexResult r = lex(Str(text.data(), text.size()), nullptr);
    if (!r.ok || r.tokens.size() != 1) return false;
    t = r.tokens[0];
    t_text = std::string(r.tokens.text(TokenId(0)));
    return true;
}

// `Literal::from_str`: one literal and nothing around it, or a `-` right
// before a numeric one.
inline bool literal_from_str(std::string_view text) {
    bool minus = !text.empty() && text[0] == '-';
    std::string_view rest = minus ? text.substr(1) : text;
    Token t;
    std::string t_text;
    if (!lexes_to_one(rest, t, t_text) || t.kind != Kind::Literal || t_text != rest) return false;
    return !minus || char_class(rest[0]) == kDigitChar;
}

}  // namespace detail

// Whether the compiler could hand `ts` to a derive: identifiers of
// identifier characters (and `$crate`, which a macro's expansion hands over
// as one identifier), literals that lex back as themselves, puncts joint
// only before a punct (a `'` before the name of a lifetime).
inline bool compiler_could_give(const TokenStream& ts) {
    for (size_t i = 0; i < ts.size(); ++i) {
        const Token& t = ts[i];
        std::string text(ts.text(TokenId(i)));
        switch (t.kind) {
            case Kind::Ident: {
                if (text == "$crate" && !t.raw()) break;
                if (!detail::utf8(text) || !detail::valid_ident(text, t.raw())) return false;
                size_t k = 0;
                for (char32_t c = 0; k < text.size();) {
                    bool first = k == 0;
                    detail::next_char(text, k, c);
                    if (c >= 0x80 && !(first ? is_xid_start(c) : is_xid_continue(c))) return false;
                }
                break;
            }
            case Kind::Literal:
                if (!detail::utf8(text) || text.empty() || text[0] == '-' || !detail::literal_from_str(text))
                    return false;
                break;
            case Kind::Punct: {
                if (!detail::punct_char(static_cast<uint8_t>(t.ch))) return false;
                const Token* next = i + 1 < ts.size() ? &ts[i + 1] : nullptr;
                if (t.ch == '\'' && !(t.joint() && next && next->kind == Kind::Ident)) return false;
                if (t.ch != '\'' && t.joint() && !(next && next->kind == Kind::Punct)) return false;
                break;
            }
            case Kind::Open:
            case Kind::Close: break;
        }
    }
    return true;
}

// The input as the bridge encodes it: each token gets the next handle from
// Span::kFirstInput, a group three (whole, open, close) at its open record.
inline Input encode_input(const TokenStream& ts) {
    Input in;
    auto handle = [&](bool token) {
        detail::u32(in.bytes, static_cast<uint32_t>(in.is_token.size() + Span::kFirstInput));
        in.is_token.push_back(token);
    };
    for (size_t i = 0; i < ts.size(); ++i) {
        const Token& t = ts[i];
        std::string_view text(ts.text(TokenId(i)).data(), ts.text(TokenId(i)).size());
        switch (t.kind) {
            case Kind::Ident:
            case Kind::Literal:
                in.bytes.push_back(static_cast<char>(t.kind == Kind::Literal ? 3 : t.raw() ? 1 : 0));
                handle(true);
                detail::u32(in.bytes, static_cast<uint32_t>(text.size()));
                in.bytes += text;
                break;
            case Kind::Punct:
                in.bytes.push_back(2);
                in.bytes.push_back(t.ch);
                in.bytes.push_back(t.joint() ? 1 : 0);
                handle(true);
                break;
            case Kind::Open:
                in.bytes.push_back(4);
                in.bytes.push_back(static_cast<char>(t.flag));
                handle(false);
                handle(false);
                handle(false);
                break;
            case Kind::Close: in.bytes.push_back(5); break;
        }
    }
    return in;
}

// What the bridge does with the answer `bytes` to the input `input` (as the
// engine decoded it) that `sent` encoded: the checks of `decode`, then the
// tokens of `build`.
inline Answer decode_answer(std::string_view bytes, const TokenStream& input, const Input& sent) {
    Answer a;
    const size_t spans = sent.is_token.size();
    size_t pos = 0;
    auto refuse = [&](std::string why) {
        a.ok = false;
        a.error = why + " at byte " + std::to_string(pos);
        a.tokens = TokenStream();
        return a;
    };
    auto take = [&](size_t n, std::string_view& out) {
        if (n > bytes.size() - pos) return false;
        out = bytes.substr(pos, n);
        pos += n;
        return true;
    };
    auto u8 = [&](uint8_t& v) {
        std::string_view b;
        if (!take(1, b)) return false;
        v = static_cast<uint8_t>(b[0]);
        return true;
    };
    auto u32 = [&](uint32_t& v) {
        std::string_view b;
        if (!take(4, b)) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[k])) << (8 * k);
        return true;
    };
    auto text = [&](std::string_view& out) {
        uint32_t n = 0;
        return u32(n) && take(n, out);
    };
    auto span = [&](Span& s) { return u32(s.loc) && u32(s.res); };
    auto in_range = [&](Span s) { return s.loc < spans + Span::kFirstInput && s.res < spans + Span::kFirstInput; };
    // The input token of each token handle.
    std::vector<size_t> token_at(spans + Span::kFirstInput, SIZE_MAX);
    for (size_t i = 0; i < input.size(); ++i) {
        const Token& t = input[i];
        if (t.kind != Kind::Open && t.kind != Kind::Close && t.span.loc < token_at.size()) token_at[t.span.loc] = i;
    }

    if (bytes.empty()) return refuse("the engine answered no tokens");
    size_t depth = 0;
    while (pos < bytes.size()) {
        uint8_t tag = 0;
        u8(tag);
        switch (tag) {
            case 0:
            case 1:
            case 3: {
                Span s;
                std::string_view t;
                if (!span(s) || !text(t)) return refuse("answer truncated");
                if (!in_range(s)) return refuse("span handle out of range");
                if (!detail::utf8(t)) return refuse("invalid UTF-8");
                if (tag == 3) {
                    if (!detail::literal_from_str(t)) return refuse("invalid literal `" + std::string(t) + "`");
                    a.tokens.push_literal(Str(t.data(), t.size()), s);
                } else {
                    if (!detail::valid_ident(t, tag == 1)) return refuse("invalid identifier `" + std::string(t) + "`");
                    a.tokens.push_ident(Str(t.data(), t.size()), s, tag == 1);
                }
                break;
            }
            case 2: {
                uint8_t ch = 0, joint = 0;
                Span s;
                if (!u8(ch) || !u8(joint) || !span(s)) return refuse("answer truncated");
                if (joint > 1) return refuse("bad spacing byte");
                if (!in_range(s)) return refuse("span handle out of range");
                if (!detail::punct_char(ch)) return refuse("invalid punctuation byte");
                a.tokens.push_punct(static_cast<char>(ch), joint == 1, s);
                break;
            }
            case 4: {
                uint8_t d = 0;
                Span s;
                if (!u8(d)) return refuse("answer truncated");
                if (d > 3) return refuse("unknown delimiter");
                if (!span(s)) return refuse("answer truncated");
                if (!in_range(s)) return refuse("span handle out of range");
                a.tokens.open(static_cast<Delim>(d), s);
                depth++;
                break;
            }
            case 5:
                if (depth == 0) return refuse("group close without open");
                depth--;
                a.tokens.close();
                break;
            case 6: {
                uint32_t h = 0;
                if (!u32(h)) return refuse("answer truncated");
                if (h < Span::kFirstInput || h - Span::kFirstInput >= spans)
                    return refuse("reference to input token out of range");
                if (!sent.is_token[h - Span::kFirstInput]) return refuse("reference to a group's span");
                if (token_at[h] == SIZE_MAX) return refuse("reference to a token the input does not hold");
                a.tokens.append_range(input, TokenRange::of(TokenId(token_at[h])));
                break;
            }
            case 7: {
                std::string_view t;
                if (!text(t)) return refuse("answer truncated");
                if (!detail::utf8(t)) return refuse("invalid UTF-8");
                if (detail::blank(t)) return refuse("empty source run");
                LexResult run = lex(Str(t.data(), t.size()), nullptr, Span::call_site());
                if (!run.ok) return refuse("source run `" + std::string(t) + "` does not parse");
                a.tokens.append(run.tokens);
                break;
            }
            default: return refuse("unknown tag " + std::to_string(tag));
        }
    }
    if (depth != 0) return refuse("unclosed group");
    if (a.tokens.empty()) return refuse("the engine answered no tokens");
    a.ok = true;
    return a;
}

// The spacing of entry `i` that counts: a punct's before an identifier,
// literal or group, which the compiler makes nothing of and a source run
// reads back as alone, does not.
inline int spacing(const TokenStream& ts, size_t i) {
    const Token& t = ts[i];
    bool before_punct = i + 1 < ts.size() && ts[i + 1].kind == Kind::Punct;
    return t.kind == Kind::Punct && t.ch != '\'' && !before_punct ? 0 : t.flag;
}

// Whether two streams hold the same entries: kind, text, counted spacing or
// delimiter, span pair.
inline bool same_tokens(const TokenStream& a, const TokenStream& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Token &x = a[i], &y = b[i];
        if (x.kind != y.kind || x.ch != y.ch || spacing(a, i) != spacing(b, i) || !(x.tree_span() == y.tree_span()) ||
            !(a.text(TokenId(i)) == b.text(TokenId(i))))
            return false;
    }
    return true;
}

// Every entry of a stream as same_tokens compares them, as text.
inline std::string dump(const TokenStream& ts) {
    std::string out;
    for (size_t i = 0; i < ts.size(); ++i) {
        const Token& t = ts[i];
        Span s = t.tree_span();
        int flag = spacing(ts, i);
        out += std::to_string(static_cast<int>(t.kind)) + ":" + std::string(ts.text(TokenId(i))) +
               (t.ch ? std::string(1, t.ch) : "") + ":" + std::to_string(flag) + "@" + std::to_string(s.loc) + "/" +
               std::to_string(s.res) + " ";
    }
    return out;
}

}  // namespace qv::bridge
