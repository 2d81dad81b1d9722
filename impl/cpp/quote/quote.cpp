#include "quote/quote.hpp"

#include <cstdint>

#include "tt/chars.hpp"
#include "tt/fail.hpp"

namespace qv {

namespace quote_detail {
namespace {

[[noreturn]] void bad_template(Str why, Str tmpl) { throw Fail("quote template ", why, ": ", tmpl); }

enum class Op : uint8_t { Ident, Punct, Open, Close, Hole };

// One step of a template: an identifier or a hole's name at [off, off + len)
// of the template's text, a punct and its spacing, or a delimiter.
struct Step {
    Op op = Op::Ident;
    char ch = 0;        // Punct: the character; Open: the delimiter's
    uint8_t joint = 0;  // Punct
    uint8_t arg = 0;    // Hole: the index of the argument it named last time
    uint32_t off = 0;
    uint32_t len = 0;
};

QV_INLINE Step step(Op op, const char* s, const char* b, size_t len, char ch = 0, bool joint = false) {
    Step t;
    t.op = op;
    t.ch = ch;
    t.joint = joint ? 1 : 0;
    t.off = static_cast<uint32_t>(b - s);
    t.len = static_cast<uint32_t>(len);
    return t;
}

// One pass, as the lexer would read the template: identifiers, lifetimes,
// punctuation with its spacing, delimiters and `#name` holes (the `#` may be
// spaced from the name).
void read_template(Str tmpl, Vec<Step>& steps) {
    const char* const s = tmpl.data();
    const char* const end = s + tmpl.size();
    const uint8_t* const cls = kCharClasses;
    size_t depth = 0;
    for (const char* p = s; p < end;) {
        char c = *p;
        uint8_t k = cls[static_cast<unsigned char>(c)];
        if (k == kSpaceChar) {
            ++p;
        } else if (k == kIdentStartChar) {
            const char* b = p;
            while (p < end && (cls[static_cast<unsigned char>(*p)] & (kIdentStartChar | kDigitChar))) ++p;
            size_t len = static_cast<size_t>(p - b);
            // `r#x`, `b'x'`, `br"x"` and the like.
            bool prefix = (len == 1 && (b[0] == 'r' || b[0] == 'b' || b[0] == 'c')) ||
                          (len == 2 && (b[0] == 'b' || b[0] == 'c') && b[1] == 'r');
            if (prefix && p < end && (*p == '#' || *p == '"' || *p == '\''))
                bad_template("holds a prefixed token", tmpl);
            steps.push_back(step(Op::Ident, s, b, len));
        } else if (c == '\'') {
            // A lifetime, not a character literal.
            if (!(p + 1 < end && cls[static_cast<unsigned char>(p[1])] == kIdentStartChar &&
                  (p + 2 >= end || p[2] != '\'')))
                bad_template("holds a character literal", tmpl);
            steps.push_back(step(Op::Punct, s, p, 0, '\'', true));
            ++p;
        } else if (c == '(' || c == '[' || c == '{') {
            steps.push_back(step(Op::Open, s, p, 0, c));
            ++depth;
            ++p;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) bad_template("does not lex: unbalanced delimiters", tmpl);
            steps.push_back(step(Op::Close, s, p, 0));
            --depth;
            ++p;
        } else if (k == kPunctChar && c != '/') {  // templates hold no comments, nor `/`
            ++p;
            const char* h = p;
            while (c == '#' && h < end && cls[static_cast<unsigned char>(*h)] == kSpaceChar) ++h;
            if (c == '#' && h < end && cls[static_cast<unsigned char>(*h)] == kIdentStartChar) {
                const char* b = h;
                while (h < end && (cls[static_cast<unsigned char>(*h)] & (kIdentStartChar | kDigitChar))) ++h;
                steps.push_back(step(Op::Hole, s, b, static_cast<size_t>(h - b)));
                p = h;
                continue;
            }
            steps.push_back(step(Op::Punct, s, p, 0, c, p < end && cls[static_cast<unsigned char>(*p)] == kPunctChar));
        } else {
            bad_template("holds a literal, a comment or an unknown character", tmpl);
        }
    }
    if (depth != 0) bad_template("does not lex: unbalanced delimiters", tmpl);
}

// The steps of the templates read so far, per thread. Templates are string
// literals that every expansion quotes again; a slot is found by the
// template's address and holds a copy of its text, which a template there
// must match to use the steps.
struct Slot {
    const char* data = nullptr;
    String text;
    Vec<Step> steps;
};
constexpr size_t kSlots = 256;
constexpr size_t kProbes = 8;
thread_local Slot slots[kSlots];

// The steps of `tmpl`, read at its first use; `scratch` holds them when no
// slot is free.
Vec<Step>& steps_of(Str tmpl, Vec<Step>& scratch) {
    size_t h = (reinterpret_cast<uintptr_t>(tmpl.data()) >> 3) % kSlots;
    Slot* table = slots;
    for (size_t probe = 0; probe < kProbes; ++probe) {
        Slot& slot = table[(h + probe) % kSlots];
        if (slot.data == nullptr) {
            read_template(tmpl, scratch);
            slot.steps.swap(scratch);
            slot.text = String(tmpl);
            slot.data = tmpl.data();
            return slot.steps;
        }
        if (slot.data == tmpl.data() && Str(slot.text) == tmpl) return slot.steps;
    }
    read_template(tmpl, scratch);
    return scratch;
}

void interpolate(TokenStream& out, Str name, std::initializer_list<QArg> args, uint8_t& last) {
    const QArg* all = args.begin();
    size_t n = args.size();
    // A template's hole names the same argument at every call, as a rule.
    if (last < n && all[last].name() == name) {
        all[last].emit(out);
        return;
    }
    const QArg* found = nullptr;
    for (size_t i = 0; i < n; ++i)
        if (all[i].name() == name) {
            found = &all[i];
            if (i <= UINT8_MAX) last = static_cast<uint8_t>(i);
        }
    if (!found) throw Fail("quote: no argument for #", name);
    found->emit(out);
}

}  // namespace
}  // namespace quote_detail

void quote_into(TokenStream& out, Span span, Str tmpl, std::initializer_list<QArg> args) {
    using namespace quote_detail;
    Vec<Step> scratch;
    Vec<Step>& steps = steps_of(tmpl, scratch);
    const char* const s = tmpl.data();
    for (Step& t : steps) {
        switch (t.op) {
            case Op::Ident: out.push_ascii_ident(Str(s + t.off, t.len), span); break;
            case Op::Punct: out.push_punct(t.ch, t.joint != 0, span); break;
            case Op::Open:
                out.open(t.ch == '(' ? Delim::Paren : t.ch == '[' ? Delim::Bracket : Delim::Brace, span);
                break;
            case Op::Close: out.close(); break;
            case Op::Hole: interpolate(out, Str(s + t.off, t.len), args, t.arg); break;
        }
    }
}

}  // namespace qv
