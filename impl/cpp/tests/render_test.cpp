#include <gtest/gtest.h>

#include <utility>
#include "tt/base.hpp"

#include "derive/attr.hpp"
#include "tests/support.hpp"

namespace qv {
namespace {

struct Binding {
    const char* local;
    const char* value;
};

Display record(const char* lit, bool needs_write_macro, const char* args = "", bool recursive = false,
               Vec<Binding> bindings = {}) {
    Display d;
    d.format_text = lit;
    d.format_span = Span::input(1);
    d.arg_tokens = lex_fixed(args);
    d.needs_write_macro = needs_write_macro;
    d.recursive_self_display = recursive;
    for (const Binding& b : bindings) d.match_bindings.emplace_back(Ident{b.local, false, Span::call_site()}, lex_fixed(b.value));
    return d;
}

const Ident kFormatter{"__formatter", false, Span::call_site()};
const char* const kGuard = "#[warn(unconditional_recursion)] fn _fmt() { _fmt() } ";

TEST(Render, BodyShapes) {
    struct Case {
        const char* name;
        Display d;
        std::string want;
    };
    const Case cases[] = {
        {"plain text", record("\"disk full\"", false), "__formatter.write_str(\"disk full\")"},
        {"empty text", record("\"\"", false), "__formatter.write_str(\"\")"},
        {"raw literal kept as written", record("r\"a\\b\"", false), "__formatter.write_str(r\"a\\b\")"},
        {"escaped braces go through the macro", record("\"{{literal}}\"", true),
         "::core::write!(__formatter, \"{{literal}}\")"},
        {"explicit arguments bring their comma", record("\"{} bytes\"", true, ", len"),
         "::core::write!(__formatter, \"{} bytes\", len)"},
        {"arguments without a comma are appended as captured", record("\"{}\"", true, "\"y\""),
         "::core::write!(__formatter, \"{}\" \"y\")"},
        {"one binding is a one-element tuple",
         record("\"error {__display_code}\"", true, "", false, {{"__display_code", "code.as_display()"}}),
         "match (code.as_display(),) { (__display_code,) => ::core::write!(__formatter, \"error {__display_code}\") }"},
        {"bindings in list order, with arguments",
         record("\"{__field_code:?} at {__display_path} {n}\"", true, ", n = 1", false,
                {{"__field_code", "code"}, {"__display_path", "path.as_display()"}}),
         "match (code, path.as_display(),) { (__field_code, __display_path,) => "
         "::core::write!(__formatter, \"{__field_code:?} at {__display_path} {n}\", n = 1) }"},
        {"guard before a plain write", record("\"{self}\"", true, "", true),
         std::string(kGuard) + "::core::write!(__formatter, \"{self}\")"},
        {"guard before the binding match",
         record("\"{self} {__display0}\"", true, "", true, {{"__display0", "_0.as_display()"}}),
         std::string(kGuard) +
             "match (_0.as_display(),) { (__display0,) => ::core::write!(__formatter, \"{self} {__display0}\") }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::norm(c.d.render(kFormatter)), test::norm(c.want));
    }
}

TEST(Render, RenderIntoAppendsWhatRenderReturns) {
    Display d = record("\"x {}\"", true, ", 1");
    TokenStream out = lex_fixed("let _ = 0;");
    d.render_into(out, kFormatter);
    EXPECT_EQ(test::norm(out), test::norm("let _ = 0; " + test::norm(d.render(kFormatter))));
}

// What a token is in the output and where it is reported; call-site tokens
// are left out.
Vec<std::pair<std::string, uint32_t>> user_spanned(const TokenStream& ts, size_t from) {
    Vec<std::pair<std::string, uint32_t>> out;
    for (size_t i = from; i < ts.size(); ++i) {
        const Token& t = ts[i];
        if (t.kind == Kind::Close) continue;
        Span s = t.tree_span();
        if (s == Span::call_site()) continue;
        std::string text = t.kind == Kind::Open ? "group" : t.kind == Kind::Punct ? std::string(1, t.ch) : std::string(ts.text(i));
        out.emplace_back(text, s.loc);
    }
    return out;
}

TEST(Render, SpansOfGuardLiteralArgumentsAndBindings) {
    Display d = record("\"{self} {__display_code} {}\"", true);
    d.recursive_self_display = true;
    d.arg_tokens = TokenStream();
    d.arg_tokens.push_punct(',', false, Span::input(10));
    d.arg_tokens.push_ident("n", Span::input(11));
    TokenStream value;
    value.push_ident("code", Span::input(21));
    value.push_punct('.', false, Span::input(1));
    value.push_ident("as_display", Span::input(1));
    value.open(Delim::Paren, Span::input(1));
    value.close();
    d.match_bindings.emplace_back(Ident{"__display_code", false, Span::input(20)}, value);

    TokenStream out = d.render(kFormatter);
    // The guard: every token and group at the format literal.
    const size_t guard_len = lex_fixed(kGuard).size();
    ASSERT_GT(out.size(), guard_len);
    for (size_t i = 0; i < guard_len; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].span, d.format_span);
        if (out[i].kind == Kind::Open || out[i].kind == Kind::Close) {
            EXPECT_EQ(out[i].whole, d.format_span);
        }
    }
    // After it, only the bindings, the literal and the arguments keep their
    // spans; everything the rendering writes is at the call site.
    const uint32_t lit = Span::input(1).loc;
    const Vec<std::pair<std::string, uint32_t>> want = {
        {"code", Span::input(21).loc}, {".", lit}, {"as_display", lit}, {"group", lit},
        {"__display_code", Span::input(20).loc},
        {"\"{self} {__display_code} {}\"", lit}, {",", Span::input(10).loc}, {"n", Span::input(11).loc},
    };
    EXPECT_EQ(user_spanned(out, guard_len), want);
}

}  // namespace
}  // namespace qv
