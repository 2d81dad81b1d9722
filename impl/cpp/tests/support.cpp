/*
 * Turns source text into the token streams, parsed items and models that the tests check. The
 * markers `«` and `»` are blanked before lexing and come back afterwards as invisible groups,
 * placed by comparing their positions with those of the tokens. A Parsed lexes, parses and then
 * sets up its context, from which model_of builds the model. Input that fails to lex or parse
 * throws std::logic_error, while build_model hands its error back.
 */
#include "tests/support.hpp"

#include <stdexcept>
#include <vector>

#include "syntax/parse.hpp"

namespace qv::test {

std::string Source::at(Span s) const { return position_text(positions, s.loc); }
std::string Source::at_res(Span s) const { return position_text(positions, s.res); }

namespace support_detail {
namespace {

struct Marker {
    SourcePos at;
    bool open;
};

bool before(const SourcePos& a, const SourcePos& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// `src` with every `«` and `»` a space, one column wide as they are; the
// markers in order.
std::string blank_markers(const std::string& src, std::vector<Marker>& markers) {
    // Both markers take two bytes in UTF-8, so one step of `open.size()` passes either.
    const std::string open = "\u00ab", close = "\u00bb";
    std::string out;
    SourcePos at;
    for (size_t i = 0; i < src.size();) {
        bool is_open = src.compare(i, open.size(), open) == 0;
        if (is_open || src.compare(i, close.size(), close) == 0) {
            markers.push_back(Marker{at, is_open});
            out.push_back(' ');
            i += open.size();
            ++at.column;
            continue;
        }
        unsigned char ch = static_cast<unsigned char>(src[i]);
        out.push_back(src[i++]);
        if (ch == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((ch & 0xC0) != 0x80) {
            // Continuation bytes (10xxxxxx) add no column: `ö` is two bytes but one column.
            ++at.column;
        }
    }
    return out;
}

// The lexed stream with the markers' invisible groups put in place.
TokenStream with_groups(const Source& s, const std::vector<Marker>& markers) {
    const TokenStream& ts = s.tokens;
    TokenStream out;
    size_t next = 0;
    auto flush_until = [&](const SourcePos* limit) {
        // Emits the markers that stand before `limit`, or all that remain when it is null. In `a
        // «b»` the `«` is at column 3 and `b` at 4, so the group opens just before `b`.
        for (; next < markers.size() && (!limit || before(markers[next].at, *limit)); ++next) {
            if (markers[next].open) out.open(Delim::None, Span::call_site());
            else out.close();
        }
    };
    for (size_t i = 0; i < ts.size(); ++i) {
        const Token& t = ts[i];
        flush_until(&s.positions[Span::input_index(t.span.loc)].start);
        switch (t.kind) {
            case Kind::Ident: out.push_ident(ts.text(TokenId(i)), t.span, t.raw()); break;
            case Kind::Punct: out.push_punct(t.ch, t.joint(), t.span); break;
            case Kind::Literal: out.push_literal(ts.text(TokenId(i)), t.span); break;
            // `jump` is the distance to the closing token, whose span is needed here already.
            case Kind::Open: out.open(t.delim(), t.whole, t.span, ts[i + t.jump].span); break;
            case Kind::Close: out.close(t.span); break;
        }
    }
    // A marker behind the last token, as the `»` of `«a»`, has no token to trigger it.
    flush_until(nullptr);
    return out;
}

}  // namespace
}  // namespace support_detail

Source lex_source(const std::string& src) {
    using namespace support_detail;
    std::vector<Marker> markers;
    std::string text = blank_markers(src, markers);
    Source s;
    LexResult r = lex(text, &s.positions);
    if (!r.ok) throw std::logic_error("test source does not lex: " + r.error);
    s.tokens = std::move(r.tokens);
    // Runs after the lexer has filled `positions`, which with_groups reads to place the markers.
    if (!markers.empty()) s.tokens = with_groups(s, markers);
    return s;
}

std::string norm(const TokenStream& ts) {
    std::string out;
    for (size_t i = 0; i < ts.size(); ++i) {
        // Invisible groups leave no trace, so `«a» b` and `a b` both give "a b".
        if (ts[i].delim() == Delim::None && (ts[i].kind == Kind::Open || ts[i].kind == Kind::Close)) continue;
        if (!out.empty()) out.push_back(' ');
        out += ts.range_to_string(TokenRange::of(TokenId(i)));
    }
    return out;
}

std::string norm(const std::string& src) { return norm(lex_fixed(src)); }

Parsed::Parsed(const std::string& text) : src(lex_source(text)) {
    auto r = syntax::parse_derive_input(src.tokens);
    if (!r.ok()) throw std::logic_error("test item does not parse: " + r.error().messages()[0].text);
    item = std::move(r).value();
    // Comes last: the context is made from the member `item`, which must hold the parsed item by
    // then.
    cx.emplace(Context{item, host});
}

Result<Input> build_model(const Context& cx) {
    Input input;
    Status built = Input::build(cx, input);
    if (!built) return std::move(built).error();
    return input;
}

Input model_of(const Parsed& p) {
    auto in = build_model(*p.cx);
    if (!in.ok()) throw std::logic_error("test model fails: " + in.error().messages()[0].text);
    return std::move(in).value();
}

}  // namespace qv::test
