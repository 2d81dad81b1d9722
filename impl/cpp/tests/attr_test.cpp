/*
 * Checks the reading of helper attributes from the bottom up: the rewriting of `.field` references
 * in format arguments, the rendering of formatting trait paths, and then `get`, which turns the
 * attributes of a node into an `Attrs`. Most tests are tables: a source text is lexed with
 * positions, run through the code under test, and compared as text together with line and column,
 * so a wrong span fails as surely as a wrong token. The rewriting tests go through `rewrite`,
 * while the attribute tests first build a `Parsed`, then a `Context` from its item and a host.
 * What `get` returns points back into the parsed item, so the `Parsed` has to stay alive while the
 * result is examined.
 */
#include <gtest/gtest.h>

#include "derive/gen/emit.hpp"
#include "derive/model/attr.hpp"
#include "derive/model/format_args.hpp"
#include "syntax/parse.hpp"
#include "tests/support.hpp"
#include "tools/source_host.hpp"

namespace qv {
namespace {

// Every token of a one-line stream as `text@column`; groups show their whole
// span at the opening delimiter.
std::string spanned(const test::Source& s, const TokenStream& out) {
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!text.empty()) text.push_back(' ');
        const Token& t = out[i];
        text += out.range_to_string(TokenRange::of(TokenId(i)));
        // A closing delimiter gets no position of its own, because the opening one has already
        // printed where the whole group starts. `, .0.len()` therefore ends in `(@9 )`.
        if (t.kind == Kind::Close) continue;
        std::string at = s.at(t.kind == Kind::Open ? t.whole : t.span);
        text += '@';
        // `rfind` with position 0 is a prefix test, so only a leading `1:` is cut: `1:14` prints
        // as `14`. A token placed on another line keeps its full position and shows up as a
        // mismatch.
        text += at.rfind("1:", 0) == 0 ? at.substr(2) : at;
    }
    return text;
}

Result<TokenStream> rewrite(const TokenStream& ts) {
    Cursor c(ts);
    auto r = parse_token_expr(c, false);
    // Success must also mean that the whole stream was consumed; after an error the cursor may
    // stand anywhere. This is an EXPECT because the ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    EXPECT_TRUE(!r.ok() || c.eof());
    return r;
}

// A dot is dropped only where an expression may begin, and an index then becomes an identifier
// with a leading underscore. After a complete operand the same dot is an ordinary field access and
// stays. The new name keeps the span of the name or index, not that of the dot: in `, .0` the dot
// is in column 3 and `_0` is reported in column 4.
TEST(FormatArgs, RewritesDottedFieldReferences) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The lexer reads `0.1` as one float, so `.0.1` has to be split into an index, a dot and a
    // second index, all three carrying column 4 of the float. Leading zeros vanish on the way:
    // `.00.01` gives `_0 . 1`. The `>` rows turn on what came before: in `a > .0` it is an
    // operator and an expression follows, so the dot goes; in `f::<u8> .0` it closes an argument
    // list and ends an operand, so the dot stays.
    const Case cases[] = {
        {", .0, .1", ",@1 _0@4 ,@5 _1@8"},
        {", .limit", ",@1 limit@4"},
        {", .r#type", ",@1 r#type@4"},
        {", self.limit", ",@1 self@3 .@7 limit@8"},
        {", .self", ",@1 .@3 self@4"},  // a keyword is no field name
        {", .0.1", ",@1 _0@4 .@4 1@4"},
        {", .00.01", ",@1 _0@4 .@4 1@4"},
        {", .0.len()", ",@1 _0@4 .@5 len@6 (@9 )"},
        {", .1e3", ",@1 .@3 1e3@4"},  // a float that is no pair of indexes
        {", .0.1f32", ",@1 .@3 0.1f32@4"},
        {", .4294967295", ",@1 _4294967295@4"},
        {", .0,", ",@1 _0@4 ,@5"},  // a trailing comma stays
        {"\"y\"", "\"y\"@1"},       // no comma: captured as is
        {". a", ".@1 a@3"},         // the first token starts no expression
        // Which tokens begin an expression.
        {", (.a + .b) * 2", ",@1 (@3 a@5 +@7 b@10 ) *@13 2@15"},
        {", [.0], {.a}", ",@1 [@3 _0@5 ] ,@7 {@9 a@11 }"},
        {", x.a", ",@1 x@3 .@4 a@5"},
        {", x? .a", ",@1 x@3 ?@4 .@6 a@7"},
        {", 1 .a", ",@1 1@3 .@5 a@6"},
        {", x == .a", ",@1 x@3 =@5 =@6 a@9"},
        {", !.a & -.0", ",@1 !@3 a@5 &@7 -@9 _0@11"},
        {", return .a", ",@1 return@3 a@11"},
        {", if .a", ",@1 if@3 a@7"},
        {", r#if .a", ",@1 r#if@3 .@8 a@9"},  // a raw identifier is no keyword
        {", x as .a", ",@1 x@3 as@5 .@8 a@9"},
        // Comparison `>` against the end of a turbofish list.
        {", a > .0", ",@1 a@3 >@5 _0@8"},
        {", f::<u8> .0", ",@1 f@3 :@4 :@5 <@6 u8@7 >@9 .@11 0@12"},
        {", f::<Vec<u8>> .0", ",@1 f@3 :@4 :@5 <@6 Vec@7 <@10 u8@11 >@13 >@14 .@16 0@17"},
        {", f::<fn() -> u8> .0", ",@1 f@3 :@4 :@5 <@6 fn@7 (@9 ) -@12 >@13 u8@15 >@17 .@19 0@20"},
        {", f::<u8>() > .0", ",@1 f@3 :@4 :@5 <@6 u8@7 >@9 (@10 ) >@13 _0@16"},
        {", a < b > .0", ",@1 a@3 <@5 b@7 >@9 _0@12"},        // no `::` before `<`: no list
        {", a: < b > .0", ",@1 a@3 :@4 <@6 b@8 >@10 _0@13"},  // a lone `:` is no path separator
        {", (f::<u8> .0, .1)", ",@1 (@3 f@4 :@5 :@6 <@7 u8@8 >@10 .@12 0@13 ,@14 _1@17 )"},
        {", f::<(u8)> .0", ",@1 f@3 :@4 :@5 <@6 (@7 u8@8 ) >@11 .@13 0@14"},
        {", f::<u8 - > .0", ",@1 f@3 :@4 :@5 <@6 u8@7 -@10 >@12 .@14 0@15"},  // a `-` apart from the `>` is no arrow
        {", a: :< b > .0", ",@1 a@3 :@4 :@6 <@7 b@9 >@11 _0@14"},             // nor are two `:` apart a path separator
    };
    for (const Case& c : cases) {
        // Adds the input text to any failure below, since the line number is the same for all
        // rows.
        SCOPED_TRACE(c.in);
        test::Source s = test::lex_source(c.in);
        auto r = rewrite(s.tokens);
        // A failed ASSERT leaves the whole test, not just this row, so `value()` is not reached on
        // an error and the remaining rows do not run.
        ASSERT_TRUE(r.ok()) << r.error().messages()[0].text;
        EXPECT_EQ(spanned(s, r.value()), c.out);
    }
}

// An index must be a plain integer that fits in 32 bits: 4294967295 is accepted in the table
// above, and 4294967296, one more, is refused here. The error points at the number and not at the
// dot, so `, .0u8` reports column 4. In the nested row the dot is in column 11 and the literal in
// column 12.
TEST(FormatArgs, BadFieldIndexes) {
    struct Case {
        const char* in;
        const char* message;
        const char* at;
    };
    const Case cases[] = {
        {", .0u8", "expected unsuffixed integer", "1:4"},
        {", .4294967296", "number too large to fit in target type", "1:4"},
        {", a, (b, [.1i32])", "expected unsuffixed integer", "1:12"},  // inside groups too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        test::Source s = test::lex_source(c.in);
        auto r = rewrite(s.tokens);
        ASSERT_FALSE(r.ok());
        // An error can hold several messages; a bad index must yield just one, and the checks
        // below read only that one.
        ASSERT_EQ(r.error().messages().size(), 1u);
        EXPECT_EQ(r.error().messages()[0].text, c.message);
        EXPECT_EQ(s.at(r.error().messages()[0].start), c.at);
    }
}

TEST(FormatArgs, InvisibleGroupIsCopiedWholeAndEndsTheExpressionStart) {
    // `, $e .0` where `$e` arrived as an invisible group holding `.a`.
    TokenStream ts;
    // All tokens share the call-site span, so this test compares text and token kinds and has no
    // columns to check.
    Span s = Span::call_site();
    ts.push_punct(',', false, s);
    ts.open(Delim::None, s);
    ts.push_punct('.', false, s);
    ts.push_ident("a", s);
    ts.close();
    ts.push_punct('.', false, s);
    ts.push_literal("0", s);
    auto r = rewrite(ts);
    ASSERT_TRUE(r.ok());
    // Both dots survive. The one inside the group stays because the group is copied unread, and
    // the one after it because the group counts as a finished operand, which makes `.0` a field
    // access and leaves the `0` without an underscore.
    EXPECT_EQ(test::norm(r.value()), ", . a . 0");
    // The normalised text shows no sign of an invisible group, so the delimiter is checked on the
    // token itself. Index 1 is the group's Open, right after the comma.
    EXPECT_EQ(r.value()[1].kind, Kind::Open);
    EXPECT_EQ(r.value()[1].delim(), Delim::None);
}

TEST(FormatArgs, DeepNestingNeedsNoNativeStack) {
    std::string src = ", ";
    // One native call per parenthesis would mean 50,000 nested frames here, so the rewriting must
    // keep track of open groups in some other way than by recursion.
    const int depth = 50000;
    for (int i = 0; i < depth; ++i) src += "(";
    src += ".a";
    for (int i = 0; i < depth; ++i) src += ")";
    TokenStream ts = lex_fixed(src);
    auto r = rewrite(ts);
    ASSERT_TRUE(r.ok());
    // The input has 100,003 tokens: the comma, 50,000 opening and 50,000 closing parentheses, the
    // dot and `a`. The output must have 100,002.
    EXPECT_EQ(r.value().size(), ts.size() - 1);  // only the dot is gone
}

TEST(Trait, RendersItsCorePathAtTheCallSite) {
    // The order must match the enumerators of `Trait`, because the loop casts the index 0 to 8
    // straight to the enum. Adding or moving an enumerator means changing this list and the loop
    // bound with it.
    const char* const names[] = {"Debug",   "Display", "Octal",    "LowerHex", "UpperHex",
                                 "Pointer", "Binary",  "LowerExp", "UpperExp"};
    for (int i = 0; i < 9; ++i) {
        TokenStream out = trait_path(static_cast<Trait>(i));
        EXPECT_EQ(out.to_string(), std::string("::core::fmt::") + names[i]);
        for (const Token& t : out.tokens()) EXPECT_EQ(t.span, Span::call_site());
    }
    TokenStream out = lex_fixed("T:");
    // `to_tokens` appends, so the `T:` already in the stream has to remain in front of the path.
    to_tokens(Trait::Binary, out);
    EXPECT_EQ(test::norm(out), test::norm("T: ::core::fmt::Binary"));
}

// ---------------------------------------------------------------------------
// Reading the helper attributes of a node.

// An item lexed with positions and parsed; stays in place so the parse tree's
// pointer to its tokens holds.
struct Parsed {
    // Declared before `item` so that it is destroyed after it: the item keeps a pointer to
    // `src.tokens`.
    test::Source src;
    syntax::DeriveInput item;

    explicit Parsed(const std::string& text) : src(test::lex_source(text)) {
        auto r = syntax::parse_derive_input(src.tokens);
        // An ASSERT cannot be used in a constructor, so a broken test item is reported by
        // throwing, which the test framework counts as a failure of the running test.
        if (!r.ok()) throw std::logic_error("test item does not parse: " + r.error().messages()[0].text);
        item = std::move(r).value();
    }
    // A copy would carry its own `src`, while the copied `item` would still point at the tokens of
    // the first object. Declaring these also suppresses the implicit moves, which would leave the
    // same stale pointer.
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
};

// "start-end" of a message's underline, each as "line:col".
std::string underline(const test::Source& s, const Message& m) {
    // Only a span that came from the input has an entry in `positions` with a recorded end. For
    // any other span the start has to do. The end column is exclusive: a 13-character attribute
    // starting in column 15 prints as `1:15-1:28`.
    auto end = [&](Span span) {
        if (!Span::is_input(span.loc)) return s.at(span);
        const SourcePos& e = s.positions[Span::input_index(span.loc)].end;
        return std::to_string(e.line) + ":" + std::to_string(e.column);
    };
    return s.at(m.start) + "-" + end(m.end);
}

// Each row must be refused with one exact message and one exact underline. Input that ends too
// early is reported at the closing parenthesis: in `#[error()]` that is column 9, hence
// `1:9-1:10`.
TEST(Attrs, Refusals) {
    struct Case {
        const char* item;
        const char* message;
        const char* underline;
    };
    const Case cases[] = {
        // Second attribute of a kind on one node, underlined from `#` to `]`.
        {"#[error(\"x\")] #[error(\"y\")] struct S;", "only one #[error(...)] attribute is allowed", "1:15-1:28"},
        {"#[error(transparent)] #[error(transparent)] struct S;", "duplicate #[error(transparent)] attribute",
         "1:23-1:44"},
        {"#[error(fmt = a)] #[error(fmt = b)] struct S;", "duplicate #[error(fmt = ...)] attribute", "1:19-1:36"},
        {"#[source] #[source] struct S;", "duplicate #[source] attribute", "1:11-1:20"},
        {"#[backtrace] #[backtrace] struct S;", "duplicate #[backtrace] attribute", "1:14-1:26"},
        {"#[from] #[from] struct S;", "duplicate #[from] attribute", "1:9-1:16"},
        {"#[from] #[from(x)] #[from] struct S;", "duplicate #[from] attribute", "1:20-1:27"},
        // The walk stops at the first error.
        {"#[error()] #[source] #[source] struct S;",
         "unexpected end of input, expected one of: string literal, `transparent`, `fmt`", "1:9-1:10"},
        {"#[source] #[error(\"a\")] #[source] #[error(\"b\")] struct S;", "duplicate #[source] attribute", "1:25-1:34"},
        // A malformed second attribute reports its own error, not the duplicate.
        {"#[error(\"x\")] #[error(\"y\", .0u8)] struct S;", "expected unsuffixed integer", "1:29-1:32"},
        {"#[source] #[source(x)] struct S;", "unexpected token in attribute", "1:19-1:20"},
        {"#[error(transparent)] #[error(transparent, x)] struct S;", "duplicate #[error(transparent)] attribute",
         "1:23-1:47"},
        // Argument forms.
        {"#[error] struct S;", "expected attribute arguments in parentheses: #[error(...)]", "1:3-1:8"},
        {"#[error = \"x\"] struct S;", "expected attribute arguments in parentheses: #[error(...)]", "1:9-1:10"},
        {"#[error[\"x\"]] struct S;", "expected attribute arguments in parentheses: #[error(...)]", "1:8-1:9"},
        {"#[source(x)] struct S;", "unexpected token in attribute", "1:9-1:10"},
        {"#[source = 1] struct S;", "unexpected token in attribute", "1:10-1:11"},
        {"#[backtrace = 1] struct S;", "unexpected token in attribute", "1:13-1:14"},
        {"#[backtrace()] struct S;", "unexpected token in attribute", "1:12-1:13"},
        // The `#[error(...)]` grammar.
        {"#[error()] struct S;", "unexpected end of input, expected one of: string literal, `transparent`, `fmt`",
         "1:9-1:10"},
        {"#[error(42)] struct S;", "expected one of: string literal, `transparent`, `fmt`", "1:9-1:11"},
        {"#[error(b\"x\")] struct S;", "expected one of: string literal, `transparent`, `fmt`", "1:9-1:13"},
        {"#[error(r#fmt = f)] struct S;", "expected one of: string literal, `transparent`, `fmt`", "1:9-1:14"},
        {"#[error(Transparent)] struct S;", "expected one of: string literal, `transparent`, `fmt`", "1:9-1:20"},
        {"#[error(transparent, \"x\")] struct S;", "unexpected token", "1:20-1:21"},
        {"#[error(transparent x)] struct S;", "unexpected token", "1:21-1:22"},
        {"#[error(fmt)] struct S;", "unexpected end of input, expected `=`", "1:12-1:13"},
        {"#[error(fmt: f)] struct S;", "expected `=`", "1:12-1:13"},
        {"#[error(fmt = )] struct S;", "unexpected end of input, expected identifier", "1:15-1:16"},
        {"#[error(fmt = 1)] struct S;", "expected identifier", "1:15-1:16"},
        {"#[error(fmt = a b)] struct S;", "unexpected token", "1:17-1:18"},
        {"#[error(fmt = a, \"x\")] struct S;", "unexpected token", "1:16-1:17"},
        {"#[error(\"x\", .4294967296)] struct S;", "number too large to fit in target type", "1:15-1:25"},
        {"#[r#error] struct S;", "expected attribute arguments in parentheses: #[error(...)]", "1:3-1:10"},
        // Through invisible groups, as macro fragments arrive: the same refusals.
        {"#[\u00absource(x)\u00bb] struct S;", "unexpected token in attribute", "1:10-1:11"},
        {"#[\u00abbacktrace = 1\u00bb] struct S;", "unexpected token in attribute", "1:14-1:15"},
        {"#[\u00aberror\u00bb] struct S;", "expected attribute arguments in parentheses: #[error(...)]", "1:4-1:9"},
        {"#[\u00aberror()\u00bb] struct S;",
         "unexpected end of input, expected one of: string literal, `transparent`, `fmt`", "1:10-1:11"},
        {"#[error(\u00ab42\u00bb)] struct S;", "expected one of: string literal, `transparent`, `fmt`", "1:10-1:12"},
        {"#[error(\u00abtransparent\u00bb, \"x\")] struct S;", "unexpected token", "1:22-1:23"},
        {"#[\u00abfrom\u00bb] #[\u00abfrom\u00bb] struct S;", "duplicate #[from] attribute", "1:11-1:20"},
        {"#[source] #[\u00ab\u00absource\u00bb\u00bb] struct S;", "duplicate #[source] attribute", "1:11-1:24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Parsed p(c.item);
        // Underlines from `#` to `]` work even with a host that cannot join spans, because a
        // message carries separate start and end spans.
        NoJoinHost host;
        Context cx{p.item, host};
        auto r = get(cx, p.item.attrs);
        ASSERT_FALSE(r.ok());
        ASSERT_EQ(r.error().messages().size(), 1u);
        EXPECT_EQ(r.error().messages()[0].text, c.message);
        EXPECT_EQ(underline(p.src, r.error().messages()[0]), c.underline);
    }
}

TEST(Attrs, FormatForm) {
    struct Case {
        const char* attr;
        const char* format_text;
        const char* args;
        bool has_args;
    };
    // A single comma after the format string counts as no arguments, yet `,,` is kept whole, and
    // so is the trailing comma after real arguments. Tokens that follow the string without a comma
    // are captured too. The captured arguments begin with their comma, already rewritten: `, .0,
    // .1,` becomes `, _0, _1,`.
    const Case cases[] = {
        {"#[error(\"x\")]", "\"x\"", "", false},
        {"#[error(\"x\",)]", "\"x\"", "", false},
        {"#[error(\"x\", a)]", "\"x\"", ", a", true},
        {"#[error(\"{} {}\", .0, .1,)]", "\"{} {}\"", ", _0, _1,", true},
        {"#[error(\"{}\" \"y\")]", "\"{}\"", "\"y\"", true},
        {"#[error(\"x\",,)]", "\"x\"", ",,", true},
        {"#[error(r#\"raw \"q\"\"#)]", "r#\"raw \"q\"\"#", "", false},
        {"#[error(\"a\\nb\")]", "\"a\\nb\"", "", false},  // kept as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attr);
        Parsed p(std::string(c.attr) + " struct S(u8, u8);");
        NoJoinHost host;
        Context cx{p.item, host};
        auto r = get(cx, p.item.attrs);
        ASSERT_TRUE(r.ok()) << r.error().messages()[0].text;
        const Attrs& a = r.value();
        ASSERT_TRUE(a.display);
        // Compares addresses: the result refers to the attribute inside the parsed item and does
        // not hold a copy of it.
        EXPECT_EQ(a.display->attribute, &p.item.attrs[0]);
        EXPECT_EQ(a.display->format_text, c.format_text);
        EXPECT_EQ(p.src.at(a.display->format_span), "1:9");
        EXPECT_EQ(test::norm(a.display->arg_tokens), test::norm(std::string(c.args)));
        // Checked on the stream itself, since this is the condition that decides whether there are
        // arguments.
        EXPECT_EQ(!a.display->arg_tokens.empty(), c.has_args);
        EXPECT_FALSE(a.fmt || a.source || a.backtrace || a.from || a.transparent);
    }
}

TEST(Attrs, TransparentAndFormatterForms) {
    Parsed p("#[error(transparent)] #[error(\"x\")] #[error(fmt = path::to::show)] struct S;");
    NoJoinHost host;
    Context cx{p.item, host};
    auto r = get(cx, p.item.attrs);
    ASSERT_TRUE(r.ok()) << r.error().messages()[0].text;
    const Attrs& a = r.value();
    ASSERT_TRUE(a.transparent && a.display && a.fmt);  // conflicts are for validation
    EXPECT_EQ(a.transparent->attribute, &p.item.attrs[0]);
    // The span is that of the word `transparent`, which follows the eight characters `#[error(`,
    // and not that of the attribute.
    EXPECT_EQ(p.src.at(a.transparent->span), "1:9");
    EXPECT_EQ(a.display->attribute, &p.item.attrs[1]);
    EXPECT_EQ(a.fmt->attribute, &p.item.attrs[2]);
    EXPECT_EQ(a.fmt->formatter_path.to_string(), "path::to::show");
    EXPECT_EQ(p.src.at(a.fmt->formatter_path[0].span), "1:51");  // the user's tokens

    // The path shapes a formatter may take: a bare name, `Self::`, a qualified self with and
    // without a trait, and a leading `::` with a turbofish. Each must come back with the same
    // tokens.
    const char* const paths[] = {"show", "Self::kind", "<T as Trait>::fmt", "::m::f::<u8>", "<T>::f"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        Parsed q(std::string("#[error(fmt = ") + path + ")] struct S;");
        Context qcx{q.item, host};
        auto qr = get(qcx, q.item.attrs);
        ASSERT_TRUE(qr.ok()) << qr.error().messages()[0].text;
        EXPECT_EQ(test::norm(qr.value().fmt->formatter_path), test::norm(std::string(path)));
    }
}

TEST(Attrs, OtherAttributesAreIgnored) {
    // A helper is recognised only by a path of one identifier, so `a::error` and `::error` belong
    // to someone else. `from` is the lenient one: with arguments or a value it is skipped, where
    // `source` and `backtrace` in those forms are refused.
    const char* const items[] = {
        "/// doc\n#[doc = \"x\"] #[derive(Debug)] #[other(kind = \"x\")] #[allow(dead_code)] struct S;",
        "#[a::error(\"x\")] #[::error] #[errors(x)] #[sources] struct S;",
        "#[from(other)] #[from = \"x\"] #[from x] struct S;",  // forms of other derives' `from`
    };
    for (const char* item : items) {
        SCOPED_TRACE(item);
        Parsed p(item);
        NoJoinHost host;
        Context cx{p.item, host};
        auto r = get(cx, p.item.attrs);
        ASSERT_TRUE(r.ok()) << r.error().messages()[0].text;
        const Attrs& a = r.value();
        EXPECT_FALSE(a.display || a.fmt || a.source || a.backtrace || a.from || a.transparent);
    }
}

// What a node's attributes were read into, for comparing two readings.
std::string summary(const Context& cx, const Attrs& a) {
    // Spans are left out on purpose of comparison: the same attribute sits in different columns
    // once groups or raw names are written.
    std::string out;
    if (a.display)
        out += "display " + std::string(a.display->format_text) + " args " + test::norm(a.display->arg_tokens) +
               (a.display->arg_tokens.empty() ? ";" : " with arguments;");
    if (a.fmt) out += " fmt " + test::norm(a.fmt->formatter_path) + ";";
    // The token is looked up in its own stream and compared by text, because its id differs
    // between the readings: the Open of a group in front of `error` moves it from 2 to 3.
    if (a.transparent) out += " transparent at " + std::string(cx.ts().text(a.transparent->attribute->path.b)) + ";";
    if (a.source) out += " source;";
    if (a.from) out += " from;";
    if (a.backtrace) out += " backtrace;";
    return out;
}

TEST(Attrs, FormsTheCompilerReadsAsTheHelpers) {
    // Raw names, and invisible groups: a macro's `#[$m]` with `$m:meta`, and
    // `$l:literal`, `$e:expr` or `$p:path` inside the parentheses.
    struct Case {
        const char* grouped;
        // An empty string means that the grouped form must read as if the item had no helper
        // attributes.
        const char* plain;
    };
    const Case cases[] = {
        {"#[r#source] #[r#from] #[r#backtrace] #[r#error(\"x\")]", "#[source] #[from] #[backtrace] #[error(\"x\")]"},
        {"#[\u00absource\u00bb]", "#[source]"},
        {"#[\u00abfrom\u00bb]", "#[from]"},
        {"#[\u00abbacktrace\u00bb]", "#[backtrace]"},
        {"#[\u00ab\u00absource\u00bb\u00bb] #[\u00ab\u00abfrom\u00bb\u00bb]", "#[source] #[from]"},
        {"#[source \u00ab\u00bb]", "#[source]"},                 // an empty group holds nothing
        {"#[\u00abfrom(x)\u00bb] #[\u00abfrom = 1\u00bb]", ""},  // other derives' forms, still ignored
        {"#[\u00abdoc = \"d\"\u00bb] #[\u00aba::error(\"x\")\u00bb]", ""},
        {"#[\u00aberror(\"x {0}\", a)\u00bb]", "#[error(\"x {0}\", a)]"},
        {"#[\u00aberror(\"x\",)\u00bb]", "#[error(\"x\",)]"},
        {"#[\u00aberror(transparent)\u00bb]", "#[error(transparent)]"},
        {"#[\u00aberror(fmt = a::b)\u00bb]", "#[error(fmt = a::b)]"},
        {"#[error(\u00ab\"x\"\u00bb)]", "#[error(\"x\")]"},
        {"#[error(\u00ab\u00ab\"x\"\u00bb\u00bb,)]", "#[error(\"x\",)]"},
        {"#[error(\u00ab\"{}\"\u00bb, \u00ab1 + 2\u00bb)]", "#[error(\"{}\", 1 + 2)]"},
        {"#[error(\u00abtransparent\u00bb)]", "#[error(transparent)]"},
        {"#[error(fmt = \u00aba::b\u00bb)]", "#[error(fmt = a::b)]"},
        {"#[error(fmt = \u00ab<T as Tr>::f\u00bb)]", "#[error(fmt = <T as Tr>::f)]"},
        {"#[error(fmt = \u00abSelf::f::<u8>\u00bb)]", "#[error(fmt = Self::f::<u8>)]"},
    };
    NoJoinHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouped);
        Parsed grouped(std::string(c.grouped) + " struct S;");
        Parsed plain(std::string(c.plain) + " struct S;");
        // Each item needs its own context, since token ids mean something only in the stream they
        // were read from.
        Context gcx{grouped.item, host}, pcx{plain.item, host};
        auto g = get(gcx, grouped.item.attrs);
        auto p = get(pcx, plain.item.attrs);
        ASSERT_TRUE(g.ok()) << g.error().messages()[0].text;
        ASSERT_TRUE(p.ok()) << p.error().messages()[0].text;
        EXPECT_EQ(summary(gcx, g.value()), summary(pcx, p.value()));
    }
}

TEST(Attrs, RoleAttributesAndTheirSpans) {
    Parsed p("struct S { #[doc = \"d\"] #[source] #[from] #[backtrace] a: A }");
    // Index 0 is the `doc` attribute, which `get` passes over, so the helpers start at index 1.
    const Vec<syntax::Attribute>& attrs = p.item.fields.list[0].attrs;

    NoJoinHost nojoin;
    Context cx{p.item, nojoin};
    auto r = get(cx, attrs);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().source->attribute, &attrs[1]);
    EXPECT_EQ(r.value().from->attribute, &attrs[2]);
    EXPECT_EQ(r.value().backtrace->attribute, &attrs[3]);
    // Without joining, the attribute's name stands for it.
    EXPECT_EQ(p.src.at(r.value().source->span), "1:27");
    EXPECT_EQ(p.src.at(r.value().from->span), "1:37");

    // This host can join spans, so the same attributes now yield a span from `#` to `]`: `source`
    // starts in column 25 instead of at its name in column 27.
    SourceHost join(p.src.positions);
    Context jcx{p.item, join};
    auto j = get(jcx, attrs);
    ASSERT_TRUE(j.ok());
    // The message serves only to hand one span to `underline` as both start and end, which prints
    // where that span begins and where it stops.
    Message source{j.value().source->span, j.value().source->span, ""};
    Message from{j.value().from->span, j.value().from->span, ""};
    EXPECT_EQ(underline(p.src, source), "1:25-1:34");
    EXPECT_EQ(underline(p.src, from), "1:35-1:42");
}

}  // namespace
}  // namespace qv
