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
    EXPECT_EQ(r.tokens.to_string(), ts.to_string());
    EXPECT_EQ(r.tokens[0].span, (Span{7, 0}));
    EXPECT_TRUE(r.tokens[1].joint());
    EXPECT_EQ(r.tokens[3].whole, (Span{3, 3}));
    EXPECT_EQ(r.tokens[4].span, (Span{2, 4}));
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
