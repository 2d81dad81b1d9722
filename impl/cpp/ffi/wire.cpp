#include "ffi/wire.hpp"

#include <cstring>

#include "tt/chars.hpp"
#include "tt/checks.hpp"
#include "tt/fail.hpp"
#include "tt/inline.hpp"
#include "tt/keywords.hpp"
#include "tt/lexer.hpp"

namespace qv {

namespace wire_detail {
namespace {

enum Tag : uint8_t {
#define QV_WIRE_TAG(name, value) k##name = value,
#include "ffi/wire.def"
#undef QV_WIRE_TAG
};

// A delimiter goes over the wire as its `Delim` value, the codes from 0 to
// below kDelimCodes, and a span handle as the engine numbers it.
constexpr uint8_t kDelimCodes = 0
#define QV_WIRE_DELIM(name, value) +1
#include "ffi/wire.def"
#undef QV_WIRE_DELIM
    ;
#define QV_WIRE_DELIM(name, value) static_assert(static_cast<int>(Delim::name) == value && value < kDelimCodes);
#include "ffi/wire.def"
#undef QV_WIRE_DELIM
#define QV_WIRE_FIRST_INPUT(value) static_assert(Span::kFirstInput == value);
#include "ffi/wire.def"
#undef QV_WIRE_FIRST_INPUT

// Inlined at -O0 too: the input's decoding reads every field through them.
class Reader {
public:
    explicit Reader(Str b) : b_(b) {}
    QV_INLINE bool done() const { return i_ >= b_.size(); }
    QV_INLINE bool u8(uint8_t& v) {
        if (i_ + 1 > b_.size()) return false;
        v = static_cast<uint8_t>(b_[i_++]);
        return true;
    }
    QV_INLINE bool u32(uint32_t& v) {
        if (i_ + 4 > b_.size()) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(b_.data() + i_);
        v = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        i_ += 4;
        return true;
    }
    QV_INLINE bool bytes(uint32_t n, Str& out) {
        if (n > b_.size() - i_) return false;
        out = b_.substr(i_, n);
        i_ += n;
        return true;
    }

private:
    Str b_;
    size_t i_ = 0;
};

constexpr uint32_t kNoToken = UINT32_MAX;

// Shorter runs of call-site entries cross token by token: each run costs the
// compiler a parse of its own, which a few tokens do not repay.
constexpr size_t kMinRun = 4;

// Index of the input token whose own span is each handle, for the ident,
// punct and literal tokens of `input`. The bridge numbers handles from 2 up,
// at most three per token; larger handles are never references.
Vec<uint32_t> token_of_handle(const TokenStream& input) {
    Vec<uint32_t> map;
    size_t n = input.size();
    size_t limit = 2 + 3 * n;
    map.fill(limit, kNoToken);
    uint32_t* m = map.data();
    const Token* tk = input.tokens().data();
    for (size_t i = 0; i < n; ++i) {
        const Token& t = tk[i];
        if (t.kind == Kind::Open || t.kind == Kind::Close) continue;
        if (t.span.loc == t.span.res && t.span.loc >= 2 && t.span.loc < limit) m[t.span.loc] = static_cast<uint32_t>(i);
    }
    return map;
}

DecodeResult decode(Str bytes, bool output, const TokenStream* input) {
    DecodeResult r;
    Reader rd(bytes);
    size_t depth = 0;
    Vec<uint32_t> refs;
    if (output && input) refs = token_of_handle(*input);
    auto span = [&](Span& s) {
        if (output) return rd.u32(s.loc) && rd.u32(s.res);
        uint32_t h = 0;
        if (!rd.u32(h)) return false;
        s = Span{h, h};
        return true;
    };
    while (!rd.done()) {
        uint8_t tag = 0;
        rd.u8(tag);
        bool ok = true;
        switch (tag) {
            case kIdent:
            case kRawIdent:
            case kLiteral: {
                Span s;
                uint32_t n = 0;
                Str text;
                ok = span(s) && rd.u32(n) && rd.bytes(n, text);
                if (!ok) break;
                if (tag == kLiteral) r.tokens.push_literal(text, s);
                else r.tokens.push_ident(text, s, tag == kRawIdent);
                break;
            }
            case kPunct: {
                uint8_t ch = 0, joint = 0;
                Span s;
                ok = rd.u8(ch) && rd.u8(joint) && span(s);
                if (ok) r.tokens.push_punct(static_cast<char>(ch), joint != 0, s);
                break;
            }
            case kOpen: {
                uint8_t d = 0;
                ok = rd.u8(d) && d < kDelimCodes;
                if (!ok) break;
                if (output) {
                    Span s;
                    ok = span(s);
                    if (ok) r.tokens.open(static_cast<Delim>(d), s);
                } else {
                    Span whole, open, close;
                    ok = span(whole) && span(open) && span(close);
                    if (ok) r.tokens.open(static_cast<Delim>(d), whole, open, close);
                }
                if (ok) depth++;
                break;
            }
            case kClose:
                ok = depth > 0;
                if (ok) {
                    depth--;
                    r.tokens.close();
                }
                break;
            case kInput: {
                uint32_t h = 0;
                ok = output && rd.u32(h) && h < refs.size() && refs[h] != kNoToken;
                if (ok) r.tokens.append_range(*input, TokenRange::of(TokenId(refs[h])));
                break;
            }
            case kSource: {
                uint32_t n = 0;
                Str text;
                ok = output && rd.u32(n) && rd.bytes(n, text);
                if (!ok) break;
                LexResult lexed = lex(text, nullptr, Span::call_site());
                ok = lexed.ok && !lexed.tokens.empty();
                if (ok) r.tokens.append(lexed.tokens);
                break;
            }
            default: ok = false;
        }
        if (!ok) {
            r.error = "malformed token buffer";
            return r;
        }
    }
    if (depth != 0) {
        r.error = "unbalanced groups in token buffer";
        return r;
    }
    r.ok = true;
    return r;
}

QV_INLINE bool is_call_site(Span s) { return s.loc == 0 && s.res == 0; }

bool is_ascii_ident(const char* s, size_t n, bool raw) {
    if (n == 0 || char_class(s[0]) == kDigitChar) return false;
    for (size_t i = 0; i < n; ++i)
        if (!is_ident_char(s[i])) return false;
    return !raw || !is_keyword(Str(s, n), NeverRaw);
}

// The characters `Punct::new` accepts.
QV_INLINE bool is_punct_byte(char c) { return char_class(c) == kPunctChar || c == '\''; }

// Which entries may cross inside a source run: call-site tokens that lex back
// from text as themselves. A joint punct must be followed by a punct of the
// same run (a `'` by the identifier of a lifetime) and never form a comment
// opener, or by an identifier, literal or group, where the compiler makes
// nothing of its spacing and it reads back alone. An open entry stands for
// its whole group, which qualifies when every entry inside does.
Vec<uint8_t> runnable(const TokenStream& ts) {
    size_t n = ts.size();
    Vec<uint8_t> result;
    result.fill(n, 0);
    uint8_t* ok = result.data();
    const Token* tk = ts.tokens().data();
    const char* text = ts.text_data();
    // One pass from the end, where a group is entered at its close: per group
    // entered, innermost last, whether every entry read inside it qualifies.
    Vec<uint8_t> inside;
    for (size_t i = n; i-- > 0;) {
        const Token& t = tk[i];
        uint8_t v = 0;
        if (t.kind == Kind::Close) {
            inside.push_back(1);
            continue;
        }
        if (t.kind == Kind::Open) {
            uint8_t all = 0;
            if (!inside.empty()) {
                all = inside.back();
                inside.pop_back();
            }
            v = all && is_call_site(t.whole) && t.delim() != Delim::None;
            ok[i] = v;
            if (v) ok[i + t.jump] = 1;
        } else if (is_call_site(t.span)) {
            const Token* next = i + 1 < n ? &tk[i + 1] : nullptr;
            switch (t.kind) {
                case Kind::Ident: v = t.known_ascii || is_ascii_ident(text + t.text, t.len, t.flag != 0); break;
                case Kind::Literal: v = t.len > 0 && text[t.text] != '-'; break;
                case Kind::Punct:
                    if (!is_punct_byte(t.ch)) break;
                    if (t.flag == 0) {
                        v = t.ch != '\'';
                    } else if (t.ch == '\'') {
                        v = next && next->kind == Kind::Ident && next->flag == 0 && ok[i + 1];
                    } else if (next && next->kind == Kind::Punct) {
                        v = next->ch != '\'' && ok[i + 1] && !(t.ch == '/' && (next->ch == '/' || next->ch == '*'));
                    } else {
                        v = next != nullptr;
                    }
                    break;
                case Kind::Open:
                case Kind::Close: break;
            }
            ok[i] = v;
        }
        if (!v && !inside.empty()) inside.back() = 0;
    }
    return result;
}

char opening_char(Delim d) { return d == Delim::Paren ? '(' : d == Delim::Brace ? '{' : '['; }
char closing_char(Delim d) { return d == Delim::Paren ? ')' : d == Delim::Brace ? '}' : ']'; }

// Writes the answer at the end of a buffer that grows as it needs. A record
// asks for room for its largest form once and is written through a plain
// pointer: the engine is built unoptimized, where every checked write of a
// byte would be a chain of loads and a branch. A buffer past the size a
// String holds is an internal error (qv::Fail).
class Writer {
public:
    explicit Writer(size_t capacity) { buf_.resize_for_overwrite(capacity); }
    QV_INLINE size_t pos() const { return n_; }
    // A pointer to room for `k` more bytes, which `commit` counts as written
    // up to where the caller stopped.
    QV_INLINE char* room(size_t k) {
        if (k > buf_.size() - n_) grow(k);
        return buf_.data() + n_;
    }
    QV_INLINE void commit(const char* end) { n_ = static_cast<size_t>(end - buf_.data()); }
    // Overwrites the u32 written at `at`.
    void u32_at(size_t at, uint32_t v) {
        if (at > n_ || n_ - at < 4) throw Fail("answer writer: patch past the end");
        put_u32(buf_.data() + at, v);
    }
    String finish() {
        buf_.resize(n_);
        return static_cast<String&&>(buf_);
    }

    QV_INLINE static char* put_u32(char* p, uint32_t v) {
        p[0] = static_cast<char>(v & 0xFF);
        p[1] = static_cast<char>((v >> 8) & 0xFF);
        p[2] = static_cast<char>((v >> 16) & 0xFF);
        p[3] = static_cast<char>(v >> 24);
        return p + 4;
    }
    QV_INLINE static char* put_span(char* p, Span s) { return put_u32(put_u32(p, s.loc), s.res); }
    QV_INLINE static char* put_bytes(char* p, const char* s, size_t n) {
        if (n != 0) std::memcpy(p, s, n);
        return p + n;
    }

private:
    void grow(size_t k) {
        if (k > String::kMaxSize - n_) too_large();
        size_t want = n_ + k;
        size_t twice = buf_.size() < String::kMaxSize / 2 ? 2 * buf_.size() : String::kMaxSize;
        buf_.resize_for_overwrite(want > twice ? want : twice);
    }

    String buf_;  // sized to its capacity; the first n_ bytes are written, the rest unset
    size_t n_ = 0;
};

bool same_token(const Token& a, const char* a_text, const Token& b, const char* b_text) {
    if (a.kind != b.kind || a.flag != b.flag) return false;
    switch (a.kind) {
        case Kind::Ident:
        case Kind::Literal:
            return a.len == b.len && (a.len == 0 || std::memcmp(a_text + a.text, b_text + b.text, a.len) == 0);
        case Kind::Punct: return a.ch == b.ch;
        default: return false;
    }
}

}  // namespace
}  // namespace wire_detail

DecodeResult decode_input(Str bytes) { return wire_detail::decode(bytes, false, nullptr); }
DecodeResult decode_output(Str bytes, const TokenStream* input) { return wire_detail::decode(bytes, true, input); }

String encode_output(const TokenStream& ts, const TokenStream* input) {
    // A first capacity that holds the answer: a structural record is at most
    // 13 bytes and its text; in a run a token takes its text, `r#`, a
    // delimiter or punct and a space. The stream's text holds that of its
    // entries unless they share it; the writer grows if it is short.
    return encode_output(ts, input, 18 * ts.size() + ts.text_size());
}

String encode_output(const TokenStream& ts, const TokenStream* input, size_t capacity) {
    using namespace wire_detail;
    size_t n = ts.size();
    const Token* tk = ts.tokens().data();
    const char* text = ts.text_data();
    Writer w(capacity);

    Vec<uint8_t> runs = runnable(ts);
    const uint8_t* run_ok = runs.data();
    Vec<uint32_t> refs;
    if (input) refs = token_of_handle(*input);
    const uint32_t* ref = refs.data();
    size_t nrefs = refs.size();
    const Token* in_tk = input ? input->tokens().data() : nullptr;
    const char* in_text = input ? input->text_data() : nullptr;

    constexpr size_t kNoRun = SIZE_MAX;
    size_t run = kNoRun;  // the position of the open source run's length field
    size_t i = 0;
    size_t plain_until = 0;  // a run too short to be worth a parse ends here
    while (i < n) {
        const Token& t = tk[i];
        bool runs_here = run_ok[i] && t.kind != Kind::Close && i >= plain_until;
        if (runs_here && run == kNoRun) {
            size_t j = i;
            while (j < n && run_ok[j] && tk[j].kind != Kind::Close)
                j = tk[j].kind == Kind::Open ? j + tk[j].jump + 1 : j + 1;
            if (j - i < kMinRun) {
                plain_until = j;
                runs_here = false;
            }
        }
        if (runs_here) {
            if (run == kNoRun) {
                char* p = w.room(5);
                *p++ = static_cast<char>(kSource);
                run = w.pos() + 1;
                w.commit(Writer::put_u32(p, 0));
            }
            size_t end = t.kind == Kind::Open ? i + t.jump + 1 : i + 1;
            for (; i < end; ++i) {
                const Token& r = tk[i];
                // `r#`, the text and a space at most.
                char* p = w.room(size_t{r.len} + 3);
                switch (r.kind) {
                    case Kind::Ident:
                        if (r.flag) {
                            p[0] = 'r';
                            p[1] = '#';
                            p += 2;
                        }
                        [[fallthrough]];
                    case Kind::Literal:
                        p = Writer::put_bytes(p, text + r.text, r.len);
                        *p++ = ' ';
                        break;
                    case Kind::Punct:
                        *p++ = r.ch;
                        if (!r.flag) *p++ = ' ';
                        break;
                    case Kind::Open: *p++ = opening_char(r.delim()); break;
                    case Kind::Close:
                        p[0] = closing_char(r.delim());
                        p[1] = ' ';
                        p += 2;
                        break;
                }
                w.commit(p);
            }
            continue;
        }
        if (run != kNoRun) {
            w.u32_at(run, static_cast<uint32_t>(w.pos() - run - 4));
            run = kNoRun;
        }
        if (t.kind != Kind::Open && t.kind != Kind::Close && t.span.loc == t.span.res && t.span.loc < nrefs) {
            uint32_t k = ref[t.span.loc];
            if (k != kNoToken && same_token(t, text, in_tk[k], in_text)) {
                char* p = w.room(5);
                *p++ = static_cast<char>(kInput);
                w.commit(Writer::put_u32(p, t.span.loc));
                ++i;
                continue;
            }
        }
        // The tag, two spans or a span and two bytes, and a text's length and
        // bytes at most.
        char* p = w.room(size_t{t.len} + 17);
        switch (t.kind) {
            case Kind::Ident:
            case Kind::Literal:
                *p++ = static_cast<char>(t.kind == Kind::Literal ? kLiteral : t.raw() ? kRawIdent : kIdent);
                p = Writer::put_span(p, t.span);
                p = Writer::put_u32(p, t.len);
                p = Writer::put_bytes(p, text + t.text, t.len);
                break;
            case Kind::Punct:
                p[0] = static_cast<char>(kPunct);
                p[1] = t.ch;
                p[2] = static_cast<char>(t.joint() ? 1 : 0);
                p = Writer::put_span(p + 3, t.span);
                break;
            case Kind::Open:
                p[0] = static_cast<char>(kOpen);
                p[1] = static_cast<char>(t.flag);
                p = Writer::put_span(p + 2, t.whole);
                break;
            case Kind::Close: *p++ = static_cast<char>(kClose); break;
        }
        w.commit(p);
        ++i;
    }
    if (run != kNoRun) w.u32_at(run, static_cast<uint32_t>(w.pos() - run - 4));
    return w.finish();
}

}  // namespace qv
