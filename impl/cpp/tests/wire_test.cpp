#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "derive/expand.hpp"
#include "ffi/wire.hpp"
#include "tests/support.hpp"
#include "tools/bridge.hpp"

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
        good.substr(0, good.size() - 1),                // group never closed
        good.substr(0, 7),                              // truncated inside a record
        std::string(1, '\x09'),                         // unknown tag
        std::string(1, '\x05'),                         // close without open
        good.substr(0, 25) + '\x04' + good.substr(26),  // a delimiter code past the last
    };
    for (const std::string& b : bad) EXPECT_FALSE(decode_input(b).ok);
    std::string last = good.substr(0, 25) + '\x03' + good.substr(26);
    DecodeResult r = decode_input(last);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.tokens[2].delim(), Delim::None);
}

using bridge::dump;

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
    a.input.append_range(src.tokens, token_range(1, src.tokens.size()));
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
    ts.append_range(a.input, a.input.whole());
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
    one.append_range(input, token_range(0, 1));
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
        std::string("\x06\x03\0\0\0", 5),                 // a reference to a group's span
        std::string("\x06\x63\0\0\0", 5),                 // a reference past the input
        std::string("\x06\x02\0", 3),                     // truncated
        std::string("\x07\x02\0\0\0)(", 7),               // a run that does not lex
        std::string("\x07\x01\0\0\0 ", 6),                // a run without tokens
        std::string("\x04\x04\0\0\0\0\0\0\0\0\x05", 11),  // a delimiter code past the last
    };
    for (const std::string& b : bad)
        EXPECT_FALSE(decode_output(b, &in.tokens).ok) << dump(decode_output(b, &in.tokens).tokens);
    EXPECT_TRUE(decode_output(std::string("\x06\x02\0\0\0", 5), &in.tokens).ok);
}

// Builds answer buffers record by record.
struct Rec {
    std::string b;
    Rec& raw(std::string bytes) {
        b += bytes;
        return *this;
    }
    Rec& u32(uint32_t v) {
        u32le(b, v);
        return *this;
    }
    Rec& span(uint32_t loc, uint32_t res) { return u32(loc).u32(res); }
    Rec& text(std::string t) { return u32(static_cast<uint32_t>(t.size())).raw(t); }
    Rec& ident(std::string t, bool raw = false, uint32_t loc = 0, uint32_t res = 0) {
        return this->raw(std::string(1, raw ? 1 : 0)).span(loc, res).text(t);
    }
    Rec& punct(char ch, bool joint = false) { return raw({'\x02', ch, static_cast<char>(joint)}).span(0, 0); }
    Rec& literal(std::string t) { return raw("\x03").span(0, 0).text(t); }
    Rec& open(char delim) { return raw({'\x04', delim}).span(0, 0); }
    Rec& close() { return raw("\x05"); }
    Rec& input(uint32_t h) { return raw("\x06").u32(h); }
    Rec& source(std::string t) { return raw("\x07").text(t); }
};

// Input spans 2 and 3 are the identifiers `a` and `b`, 4 a group's.
struct BridgeInput {
    TokenStream tokens;
    bridge::Input sent;
    BridgeInput() {
        tokens.push_ident("a", Span{2, 2});
        tokens.push_ident("b", Span{3, 3});
        sent.is_token = {true, true, false};
    }
};

// The bridge's checks as the C++ mirror applies them: the Rust bridge's own
// table of malformed answers, and what the compiler refuses to build.
TEST(Bridge, RefusesWhatTheRustBridgeRefuses) {
    BridgeInput in;
    const std::pair<const char*, std::string> cases[] = {
        {"empty answer", ""},
        {"unknown tag", "\x08"},
        {"close without open", Rec().close().b},
        {"unclosed group", Rec().open(0).open(2).close().b},
        {"unknown delimiter", Rec().open(4).b},
        {"span past the input", Rec().ident("a", false, 5, 5).b},
        {"resolution past the input", Rec().ident("a", false, 0, 9).b},
        {"invalid UTF-8", Rec().ident("\xff").b},
        {"bad punct char", Rec().punct('a').b},
        {"non-ASCII punct byte", Rec().punct('\xc3').b},
        {"bad spacing", Rec().raw({'\x02', '+', '\x02'}).span(0, 0).b},
        {"empty ident", Rec().ident("").b},
        {"ident with a space", Rec().ident("a b").b},
        {"huge literal length", Rec().raw("\x03").span(0, 0).u32(UINT32_MAX).b},
        {"reference to a group span", Rec().input(4).b},
        {"reference past the input", Rec().input(5).b},
        {"reference to the call site", Rec().input(0).b},
        {"truncated reference", Rec().raw({'\x06', '\x02', '\0'}).b},
        {"empty source run", Rec().ident("a").source(" \u2003\n").b},
        // What the compiler refuses while the bridge builds the tokens.
        {"raw self", Rec().ident("self", true).b},
        {"`$crate` by text", Rec().ident("$crate").b},
        {"literal with a space", Rec().literal("\"a\" ").b},
        {"two literals", Rec().literal("1 2").b},
        {"negative string", Rec().literal("-\"a\"").b},
        {"a word as a literal", Rec().literal("true").b},
        {"source run that does not parse", Rec().source(")(").b},
        {"only a comment", Rec().source("/* x */").b},
    };
    for (const auto& [name, bytes] : cases) {
        bridge::Answer a = bridge::decode_answer(bytes, in.tokens, in.sent);
        EXPECT_FALSE(a.ok) << name << ": " << dump(a.tokens);
    }
}

// Every record kind, and only the complete prefixes of a buffer that end
// outside a group, decode: the Rust bridge's own cases.
TEST(Bridge, DecodesEveryRecordKindAndCompletePrefixes) {
    BridgeInput in;
    std::string all = Rec()
                          .punct(':', true)
                          .punct(':')
                          .ident("core", false, 2, 1)
                          .open(1)
                          .ident("type", true)
                          .literal("\"a\"")
                          .literal("-1.5")
                          .open(3)
                          .close()
                          .close()
                          .ident("\xcf\x80", false, 3, 3)
                          .input(3)
                          .source("x :: y")
                          .b;
    bridge::Answer a = bridge::decode_answer(all, in.tokens, in.sent);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(dump(a.tokens),
              "1:::1@0/0 1:::0@0/0 0:core:0@2/1 3::1@0/0 0:type:1@0/0 2:\"a\":0@0/0 2:-1.5:0@0/0 3::3@0/0 4::3@0/0 "
              "4::1@0/0 0:\xcf\x80:0@3/3 0:b:0@3/3 0:x:0@0/0 1:::1@0/0 1:::0@0/0 0:y:0@0/0 ");

    const std::string records[] = {Rec().ident("a").b, Rec().punct('#').b, Rec().literal("1").b, Rec().open(0).b,
                                   Rec().close().b};
    std::string buf;
    std::vector<size_t> good;
    for (const std::string& r : records) {
        buf += r;
        good.push_back(buf.size());
    }
    good.erase(good.begin() + 3);  // inside the group
    for (size_t len = 0; len <= buf.size(); ++len) {
        bool ok = bridge::decode_answer(std::string_view(buf).substr(0, len), in.tokens, in.sent).ok;
        EXPECT_EQ(ok, std::find(good.begin(), good.end(), len) != good.end()) << len;
    }
}

// What the compiler can hand to a derive, which the fuzz target holds its
// wire inputs to.
TEST(Bridge, InputsTheCompilerCouldGive) {
    struct Case {
        const char* what;
        TokenStream ts;
        bool could;
    };
    auto one = [](auto push) {
        TokenStream ts;
        push(ts);
        return ts;
    };
    const Case cases[] = {
        {"lexed source", lex_fixed("#[error(\"{0}\")] struct S<'a>(&'a u8, r#type, \xcf\x80, -1);"), true},
        {"$crate", one([](TokenStream& t) {
             t.push_ident("$crate", Span{2, 2});
         }),
         true},
        {"an ident with a space", one([](TokenStream& t) {
             t.push_ident("a b", Span{2, 2});
         }),
         false},
        {"a non-identifier character", one([](TokenStream& t) {
             t.push_ident("a\xe2\x82\xac", Span{2, 2});
         }),
         false},
        {"invalid UTF-8", one([](TokenStream& t) {
             t.push_ident("a\xff", Span{2, 2});
         }),
         false},
        {"raw self", one([](TokenStream& t) {
             t.push_ident("self", Span{2, 2}, true);
         }),
         false},
        {"a keyword as a literal", one([](TokenStream& t) {
             t.push_literal("true", Span{2, 2});
         }),
         false},
        {"a negative literal", one([](TokenStream& t) {
             t.push_literal("-1", Span{2, 2});
         }),
         false},
        {"two literals", one([](TokenStream& t) {
             t.push_literal("1 2", Span{2, 2});
         }),
         false},
        {"a joint punct before an ident", one([](TokenStream& t) {
             t.push_punct('#', true, Span{2, 2});
             t.push_ident("a", Span{3, 3});
         }),
         false},
        {"a quote alone", one([](TokenStream& t) {
             t.push_punct('\'', false, Span{2, 2});
         }),
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(bridge::compiler_could_give(c.ts), c.could) << c.what;
}

// The bridge's encoding of an input: one handle a token, three a group, in
// order; the engine decodes it to the same tokens.
TEST(Bridge, EncodesInputsAsTheRustBridgeDoes) {
    TokenStream ts = lex_fixed("union r#U { a : u8 }");
    bridge::Input sent = bridge::encode_input(ts);
    EXPECT_EQ(sent.bytes, union_input());
    EXPECT_EQ(sent.is_token, (std::vector<bool>{true, true, false, false, false, true, true, true}));
    DecodeResult r = decode_input(sent.bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tokens.to_string(), ts.to_string());
}

// The engine's answers, through the bridge's checks, build the very tokens
// the engine answered: source runs, input references and records alike.
TEST(Bridge, AcceptsTheEnginesAnswers) {
    test::Source src = test::lex_source(
        "#[derive(Error)] enum E<'a, T: Debug> { #[error(\"{0:?} {r#type} \\u{202e}\")] A(&'a T, #[from] io::Error), "
        "#[error(transparent)] B { r#type: Box<dyn Error> } }");
    bridge::Input sent = bridge::encode_input(src.tokens);
    DecodeResult in = decode_input(sent.bytes);
    ASSERT_TRUE(in.ok);
    NoJoinHost host;
    TokenStream out = derive_error(in.tokens, host);
    std::string answer = encode_output(out, &in.tokens);
    EXPECT_NE(answer.find('\x06'), std::string::npos);  // references
    EXPECT_NE(answer.find('\x07'), std::string::npos);  // and runs
    bridge::Answer a = bridge::decode_answer(answer, in.tokens, sent);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(dump(a.tokens), dump(out));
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
