// Generated code laid out for reading and for line-by-line comparison: a
// brace group that holds a statement or more than one item, or is too long
// for one line, gets one statement, field, item or match arm per line,
// indented four spaces a level; an outer attribute ends its line, each item
// starts one, and a where clause has one predicate a line. Short brace
// groups, parentheses and brackets stay on the line they start. Only
// whitespace differs from the tokens' one-line text.
#pragma once

#include <string>

#include "tt/tt.hpp"

namespace qv {

enum class Spacing {
    Source,   // as TokenStream::to_string spaces tokens
    Uniform,  // one space between tokens, for comparing token sequences
};

namespace layout_detail {

// Brace groups whose one-line text is longer than this are broken.
inline constexpr size_t kInlineWidth = 60;

class Printer {
public:
    Printer(const TokenStream& ts, Spacing spacing) : ts_(ts), spacing_(spacing) {}

    // Lays out the token trees [b, e) at `depth`; `in_braces` says whether
    // they are the body of a brace group, where `,` ends a line too.
    void body(size_t b, size_t e, int depth, bool in_braces) {
        size_t seg = b;      // start of the current line
        int angles = 0;      // open `<` of generics on the current line
        bool where = false;  // in a where clause: one predicate per line
        for (size_t i = b; i < e;) {
            const Token& t = ts_[i];
            size_t next = ts_.next(i);
            if (where && t.is_open(Delim::Brace)) {  // the body after the clause
                line(seg, i, depth + 1);
                seg = i;
                where = false;
            }
            if (t.is_open(Delim::Brace) && breaks(i)) {
                size_t close = i + t.jump;
                line(seg, i + 1, depth);
                body(i + 1, close, depth + 1, true);
                seg = close;
                // `}` takes a following `,` or `;` on its line.
                size_t end = close + 1;
                if (end < e && (ts_[end].is_punct(',') || ts_[end].is_punct(';'))) end++;
                line(seg, end, depth);
                seg = i = end;
                angles = 0;
                continue;
            }
            if (i == seg && t.is_punct('#') && i + 1 < e && ts_[i + 1].is_open(Delim::Bracket)) {
                next = ts_.next(i + 1);
                line(seg, next, depth);
                seg = next;
            } else if (t.is_punct('<') && !(t.joint() && next < e && ts_[next].is_punct('='))) {
                angles++;  // not `<=`
            } else if (t.is_punct('>') && angles > 0 && !ends_arrow(i, b)) {
                angles--;
            } else if (angles == 0 && t.kind == Kind::Ident && !t.raw() && ts_.text(TokenId(i)) == "where") {
                line(seg, i, depth);
                line(i, next, depth);
                seg = next;
                where = true;
            } else if (where && angles == 0 && t.is_punct(',')) {
                line(seg, next, depth + 1);
                seg = next;
            } else if (t.is_open(Delim::Brace) && starts_item(next, e)) {  // `{}` ending an item
                line(seg, next, where ? depth + 1 : depth);
                seg = next;
                where = false;
                angles = 0;
            } else if (t.is_punct(';') || (in_braces && angles == 0 && t.is_punct(','))) {
                line(seg, next, where ? depth + 1 : depth);
                seg = next;
                where = false;
            }
            i = next;
        }
        line(seg, e, where ? depth + 1 : depth);
    }

    std::string take() { return std::move(out_); }

private:
    bool breaks(size_t open) const {
        size_t close = open + ts_[open].jump;
        if (text(open, close + 1).size() > kInlineWidth) return true;
        for (size_t i = open + 1; i < close; i = ts_.next(i))
            if (ts_[i].is_punct(';') || (ts_[i].is_open(Delim::Brace) && starts_item(ts_.next(i), close))) return true;
        return false;
    }

    // Whether the token tree at `i`, before `e`, begins an item: an outer
    // attribute or an item keyword, which never follow a block within an
    // expression.
    bool starts_item(size_t i, size_t e) const {
        if (i >= e) return false;
        const Token& t = ts_[i];
        if (t.is_punct('#')) return i + 1 < e && ts_[i + 1].is_open(Delim::Bracket);
        if (t.kind != Kind::Ident || t.raw()) return false;
        static constexpr const char* kKeywords[] = {"impl",  "fn",   "pub", "struct", "enum",   "union", "trait",
                                                    "const", "type", "mod", "use",    "static", "extern"};
        Str word = ts_.text(TokenId(i));
        for (const char* k : kKeywords)
            if (word == k) return true;
        return false;
    }

    // `>` as the end of `->` or `=>`.
    bool ends_arrow(size_t i, size_t b) const {
        if (i == b) return false;
        const Token& prev = ts_[i - 1];
        return prev.joint() && (prev.is_punct('-') || prev.is_punct('='));
    }

    std::string text(size_t b, size_t e) const {
        if (spacing_ == Spacing::Source) return ts_.range_to_string(token_range(b, e));
        std::string out;
        const Token* prev = nullptr;
        for (size_t i = b; i < e; ++i) {
            const Token& t = ts_[i];
            if ((t.kind == Kind::Open || t.kind == Kind::Close) && t.delim() == Delim::None) continue;
            if (!out.empty() && !(prev && glued(*prev, t))) out.push_back(' ');
            out += ts_.range_to_string(TokenRange::of(TokenId(i)));
            prev = &t;
        }
        return out;
    }

    // `::`, `->`, `=>`, `..` and a lifetime read as one token; other puncts
    // stay apart, since where the compiler and the lexer mark puncts joint
    // differs.
    static bool glued(const Token& a, const Token& b) {
        if (!a.joint()) return false;
        if (a.ch == '\'') return b.kind == Kind::Ident;
        if (b.kind != Kind::Punct) return false;
        return (a.ch == ':' && b.ch == ':') || (a.ch == '-' && b.ch == '>') || (a.ch == '=' && b.ch == '>') ||
               (a.ch == '.' && b.ch == '.');
    }

    void line(size_t b, size_t e, int depth) {
        if (b >= e) return;
        std::string t = text(b, e);
        if (t.empty()) return;
        out_.append(static_cast<size_t>(depth) * 4, ' ');
        out_ += t;
        out_ += '\n';
    }

    const TokenStream& ts_;
    Spacing spacing_;
    std::string out_;
};

}  // namespace layout_detail

// The tokens laid out on lines, each ending in a newline.
inline std::string layout(const TokenStream& ts, Spacing spacing = Spacing::Source) {
    layout_detail::Printer p(ts, spacing);
    p.body(0, ts.size(), 0, false);
    return p.take();
}

}  // namespace qv
