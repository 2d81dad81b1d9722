#include "ffi/wire.hpp"

namespace qv {

namespace {

enum Tag : uint8_t { kIdent = 0, kRawIdent = 1, kPunct = 2, kLiteral = 3, kOpen = 4, kClose = 5 };

class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool done() const { return i_ >= b_.size(); }
    bool u8(uint8_t& v) {
        if (i_ + 1 > b_.size()) return false;
        v = static_cast<uint8_t>(b_[i_++]);
        return true;
    }
    bool u32(uint32_t& v) {
        if (i_ + 4 > b_.size()) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(b_[i_ + k])) << (8 * k);
        i_ += 4;
        return true;
    }
    bool bytes(uint32_t n, std::string_view& out) {
        if (n > b_.size() - i_) return false;
        out = b_.substr(i_, n);
        i_ += n;
        return true;
    }

private:
    std::string_view b_;
    size_t i_ = 0;
};

void put_u32(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void put_span(std::string& out, Span s) {
    put_u32(out, s.loc);
    put_u32(out, s.res);
}

Span input_span(uint32_t handle) { return Span{handle, handle}; }

DecodeResult decode(std::string_view bytes, bool output) {
    DecodeResult r;
    Reader rd(bytes);
    size_t depth = 0;
    auto span = [&](Span& s) {
        if (output) return rd.u32(s.loc) && rd.u32(s.res);
        uint32_t h = 0;
        if (!rd.u32(h)) return false;
        s = input_span(h);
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
                std::string_view text;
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
                ok = rd.u8(d) && d <= 3;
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
            default:
                ok = false;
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

}  // namespace

DecodeResult decode_input(std::string_view bytes) { return decode(bytes, false); }
DecodeResult decode_output(std::string_view bytes) { return decode(bytes, true); }

std::string encode_output(const TokenStream& ts) {
    std::string out;
    out.reserve(ts.size() * 12);
    for (size_t i = 0; i < ts.size(); ++i) {
        const Token& t = ts[i];
        switch (t.kind) {
            case Kind::Ident:
            case Kind::Literal: {
                out.push_back(static_cast<char>(t.kind == Kind::Literal ? kLiteral : t.raw() ? kRawIdent : kIdent));
                put_span(out, t.span);
                std::string_view text = ts.text(i);
                put_u32(out, static_cast<uint32_t>(text.size()));
                out.append(text);
                break;
            }
            case Kind::Punct:
                out.push_back(static_cast<char>(kPunct));
                out.push_back(t.ch);
                out.push_back(static_cast<char>(t.joint() ? 1 : 0));
                put_span(out, t.span);
                break;
            case Kind::Open:
                out.push_back(static_cast<char>(kOpen));
                out.push_back(static_cast<char>(t.flag));
                put_span(out, t.whole);
                break;
            case Kind::Close:
                out.push_back(static_cast<char>(kClose));
                break;
        }
    }
    return out;
}

}  // namespace qv
