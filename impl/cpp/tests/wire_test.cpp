#include <gtest/gtest.h>

#include <cstring>

#include "ffi/wire.hpp"
#include "tests/support.hpp"

extern "C" int32_t quarvel_derive(const uint8_t* input, size_t input_len, uint8_t** out, size_t* out_len);
extern "C" void quarvel_free(uint8_t* buf, size_t len);

namespace qv {
namespace {

void u32le(std::string& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

void ident(std::string& b, const char* text, uint32_t span, bool raw = false) {
    b.push_back(raw ? 1 : 0);
    u32le(b, span);
    u32le(b, static_cast<uint32_t>(std::strlen(text)));
    b += text;
}

// `union r#U { a: u8 }` with span handles 2.. as the bridge sends it.
std::string union_input() {
    std::string b;
    ident(b, "union", 2);
    ident(b, "U", 3, true);
    b.push_back(4);
    b.push_back(1);
    u32le(b, 4);
    u32le(b, 5);
    u32le(b, 6);
    ident(b, "a", 7);
    b.push_back(2);
    b.push_back(':');
    b.push_back(0);
    u32le(b, 8);
    ident(b, "u8", 9);
    b.push_back(5);
    return b;
}

TEST(Wire, DecodesEveryTokenKind) {
    DecodeResult r = decode_input(union_input());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.tokens.to_string(), "union r#U { a : u8 }");
    EXPECT_TRUE(r.tokens[1].raw());
    EXPECT_EQ(r.tokens[2].whole, (Span{4, 4}));
    EXPECT_EQ(r.tokens[2].span, (Span{5, 5}));
    EXPECT_EQ(r.tokens[6].span, (Span{6, 6}));  // the close delimiter
}

TEST(Wire, RejectsMalformedBuffers) {
    std::string good = union_input();
    const std::string bad[] = {
        good.substr(0, good.size() - 1),  // group never closed
        good.substr(0, 7),                // truncated inside a record
        std::string(1, '\x09'),           // unknown tag
        std::string(1, '\x05'),           // close without open
    };
    for (const std::string& b : bad) EXPECT_FALSE(decode_input(b).ok);
}

// Every entry of a stream: kind, text, spacing or delimiter, span pair. The
// spacing of a punct before an identifier, literal or group, which the
// compiler makes nothing of and a source run reads back as alone, is left out.
std::string dump(const TokenStream& ts) {
    std::string out;
    for (size_t i = 0; i < ts.size(); ++i) {
        const Token& t = ts[i];
        Span s = t.tree_span();
        bool before_punct = i + 1 < ts.size() && ts[i + 1].kind == Kind::Punct;
        int flag = t.kind == Kind::Punct && t.ch != '\'' && !before_punct ? 0 : t.flag;
        out += std::to_string(static_cast<int>(t.kind)) + ":" + std::string(ts.text(i)) +
               (t.ch ? std::string(1, t.ch) : "") + ":" + std::to_string(flag) + "@" + std::to_string(s.loc) + "/" +
               std::to_string(s.res) + " ";
    }
    return out;
}

TEST(Wire, OutputRoundTripsWithSpanPairs) {
    TokenStream ts;
    ts.push_ident("type", Span{7, 0}, true);
    ts.push_punct('\'', true, Span::call_site());
    ts.push_ident("a", Span::mixed_site());
    ts.open(Delim::None, Span{3, 3});
    ts.push_literal("\"x\"", Span{2, 4});
    ts.close();
    DecodeResult r = decode_output(encode_output(ts));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(dump(r.tokens), dump(ts));
}

// An input with `$crate`, which the compiler hands to a derive as one
// identifier when a macro writes it, and answers over it.
struct Answers {
    TokenStream input;
    // Each of call-site tokens, which cross as source text.
    Vec<TokenStream> runs;
    // Tokens that no source text gives back: puncts joint with what is not a
    // punct, a negative literal, an invisible group, `$crate`, and every
    // input token, changed or not.
    TokenStream mixed;
};

Answers answers() {
    Answers a;
    test::Source src = test::lex_source("krate :: f ( 'a , x ) r#type -1 \"s\"");
    a.input.push_ident("$crate", src.tokens[0].span);
    a.input.append_range(src.tokens, 1, src.tokens.size());
    const char* templates[] = {
        "impl<'a> ::core::fmt::Display for S<'a> { fn f(&self) -> u8 { a /= b; !x && y || z } }",
        "a / / b / * c",    // alone slashes, which must not become comments
        "x == = y .. . z",  // joint and alone runs of one character
        "r#type r#fn 'static _",
    };
    for (const char* tmpl : templates) a.runs.push_back(lex_fixed(tmpl));
    TokenStream& ts = a.mixed;
    ts = lex_fixed("a b c d");
    ts.push_punct('/', true, Span::call_site());
    ts.push_punct('/', false, Span::call_site());
    ts.push_punct('#', true, Span::call_site());
    ts.push_ident("x", Span::call_site());
    ts.push_literal("-1", Span::call_site());
    ts.push_punct('\'', false, Span::call_site());
    ts.open(Delim::None, Span::call_site());
    ts.push_ident("y", Span::call_site());
    ts.close();
    ts.push_ident("crate", Span::call_site(), true);
    ts.push_ident("$crate", Span::call_site());
    ts.append_range(a.input, 0, a.input.size());
    ts.push_ident("f", a.input[3].span.resolved_at(Span::call_site()));
    ts.push_ident("g", a.input[3].span);
    ts.push_punct(':', false, a.input[1].span);
    return a;
}

// Call-site tokens cross as source text and input tokens as references; what
// the bridge rebuilds from either must be the very same entries, and a token
// that cannot lex back as itself crosses on its own.
TEST(Wire, SourceRunsAndInputReferencesRoundTrip) {
    Answers a = answers();
    const TokenStream& input = a.input;
    for (const TokenStream& ts : a.runs) {
        std::string encoded = encode_output(ts, &input);
        DecodeResult r = decode_output(encoded, &input);
        ASSERT_TRUE(r.ok) << ts.to_string();
        EXPECT_EQ(dump(r.tokens), dump(ts)) << ts.to_string();
        EXPECT_EQ(encoded[0], '\x07') << ts.to_string();
    }
    std::string encoded = encode_output(a.mixed, &input);
    DecodeResult r = decode_output(encoded, &input);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(dump(r.tokens), dump(a.mixed));
    EXPECT_EQ(encoded.substr(0, 13), std::string("\x07\x08\0\0\0a b c d ", 13));  // one run
    // A run of fewer than four entries is not worth a parse.
    EXPECT_EQ(encode_output(lex_fixed("a b c"))[0], '\0');

    // An unchanged input token is a five-byte reference to its handle.
    TokenStream one;
    one.append_range(input, 0, 1);
    EXPECT_EQ(encode_output(one, &input), std::string("\x06", 1) + std::string("\x02\0\0\0", 4));
    EXPECT_EQ(encode_output(one).substr(0, 9), std::string("\0\x02\0\0\0\x02\0\0\0", 9));  // without the input: by text
}

// The writer grows from any first capacity, one too small for the answer
// included, at every byte of every record and run, to the same bytes.
TEST(Wire, WriterGrowsPastAShortFirstCapacity) {
    Answers a = answers();
    Vec<TokenStream> all = a.runs;
    all.push_back(a.mixed);
    for (const TokenStream& ts : all) {
        for (const TokenStream* input :
             {static_cast<const TokenStream*>(&a.input), static_cast<const TokenStream*>(nullptr)}) {
            const std::string whole = encode_output(ts, input);
            for (size_t capacity = 0; capacity <= whole.size() + 1; ++capacity)
                ASSERT_EQ(std::string(encode_output(ts, input, capacity)), whole)
                    << ts.to_string() << " from " << capacity;
        }
    }
}

TEST(Wire, RejectsMalformedAnswers) {
    test::Source in = test::lex_source("a ( b )");
    const std::string bad[] = {
        std::string("\x06\x03\0\0\0", 5),    // a reference to a group's span
        std::string("\x06\x63\0\0\0", 5),    // a reference past the input
        std::string("\x06\x02\0", 3),        // truncated
        std::string("\x07\x02\0\0\0)(", 7),  // a run that does not lex
        std::string("\x07\x01\0\0\0 ", 6),   // a run without tokens
    };
    for (const std::string& b : bad)
        EXPECT_FALSE(decode_output(b, &in.tokens).ok) << dump(decode_output(b, &in.tokens).tokens);
    EXPECT_TRUE(decode_output(std::string("\x06\x02\0\0\0", 5), &in.tokens).ok);
}

TEST(Ffi, AnswersEveryInputWithTokens) {
    const std::string inputs[] = {union_input(), std::string("\x07garbage", 8), std::string()};
    const char* expect[] = {"union as errors are not supported", "quarvel internal error: malformed token buffer",
                            "unexpected end of input"};
    for (size_t i = 0; i < 3; ++i) {
        uint8_t* out = nullptr;
        size_t len = 0;
        ASSERT_EQ(quarvel_derive(reinterpret_cast<const uint8_t*>(inputs[i].data()), inputs[i].size(), &out, &len), 0);
        DecodeResult r = decode_output(std::string(reinterpret_cast<char*>(out), len));
        quarvel_free(out, len);
        ASSERT_TRUE(r.ok);
        EXPECT_NE(r.tokens.to_string().find(expect[i]), std::string::npos) << r.tokens.to_string();
    }
}

}  // namespace
}  // namespace qv
