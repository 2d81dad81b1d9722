/*
 * Builds format plans by hand, renders each into the Rust tokens of a Display body and compares
 * these with the expected code. A plan's form selects the shape: a plain write_str call, or a
 * write! call that may stand inside a match binding the fields. Field arguments are placed around
 * the user's own arguments, and a recursion guard may come before it all. Text comparisons ignore
 * spacing, so separate checks look at the spans, which decide where a compile error is reported.
 */
#include <gtest/gtest.h>

#include <utility>

#include "derive/gen/render.hpp"
#include "tests/support.hpp"
#include "tt/base.hpp"

namespace qv {
namespace {

// Both names get the call-site span, which is enough for tests that compare text. The span test
// builds its bindings itself, with a different span for each name.
FieldBinding bind(const char* local, const char* field, BindingKind kind) {
    return FieldBinding{Ident{local, false, Span::call_site()}, Ident{field, false, Span::call_site()}, kind};
}

// The literal is passed as source text with its quotes, and the arguments with their leading
// comma, because the renderer writes both out as they are.
FormatPlan record(const char* lit, Form form, const char* args = "", bool recursive = false,
                  Vec<FieldBinding> bindings = {}) {
    FormatPlan d;
    d.format_text = lit;
    d.format_span = Span::input(1);
    d.arg_tokens = lex_fixed(args);
    d.form = form;
    d.recursive_self_display = recursive;
    // The guard's name is set only for a recursive plan and must match the function spelled in
    // kGuard, or the expected text would differ.
    if (recursive) d.recursion_guard = "_fmt";
    d.bindings = std::move(bindings);
    return d;
}

const Ident kFormatter{"__formatter", false, Span::call_site()};
// The inner function calls itself and is never called from outside, so it has no effect at run
// time. It makes rustc report unconditional recursion for a format string that prints `self`. The
// trailing space separates it from the code appended to it.
const char* const kGuard = "#[warn(unconditional_recursion)] fn _fmt() { _fmt() } ";

// Goes through the shapes one by one. Text becomes write_str, the other two forms used here become
// write!, and bindings add a match around it. By kind, a Reference binding passes the field as it
// is, AsDisplay wraps it in DisplayArg(..).display() and Pointer wraps it in PointerArg(..). The
// comma in `(x,)` is required, since `(x)` in Rust is just x and would not match a tuple pattern.
TEST(Render, BodyShapes) {
    struct Case {
        const char* name;
        FormatPlan d;
        // The whole expected body, including any guard and match.
        std::string want;
    };
    const Case cases[] = {
        {"plain text", record("\"disk full\"", Form::Text), "__formatter.write_str(\"disk full\")"},
        {"empty text", record("\"\"", Form::Text), "__formatter.write_str(\"\")"},
        {"raw literal kept as written", record("r\"a\\b\"", Form::Text), "__formatter.write_str(r\"a\\b\")"},
        {"escaped braces go through the macro", record("\"{{literal}}\"", Form::AsWritten),
         "::core::write!(__formatter, \"{{literal}}\")"},
        {"explicit arguments bring their comma", record("\"{} bytes\"", Form::AsWritten, ", len"),
         "::core::write!(__formatter, \"{} bytes\", len)"},
        {"arguments without a comma are appended as captured", record("\"{}\"", Form::AsWritten, "\"y\""),
         "::core::write!(__formatter, \"{}\" \"y\")"},
        {"one binding is a one-element tuple",
         record("\"error {__display_code}\"", Form::Rewritten, "", false,
                {bind("__display_code", "code", BindingKind::AsDisplay)}),
         "match (::quarvel::__private21::DisplayArg(code).display(),) { (__display_code,) => "
         "::core::write!(__formatter, \"error {__display_code}\") }"},
        {"bindings in list order, with arguments",
         record(
             "\"{__field_code:?} at {__display_path} {n}\"", Form::Rewritten, ", n = 1", false,
             {bind("__field_code", "code", BindingKind::Reference),
              bind("__display_path", "path", BindingKind::AsDisplay), bind("__pointer_p", "p", BindingKind::Pointer)}),
         "match (code, ::quarvel::__private21::DisplayArg(path).display(), ::quarvel::__private21::PointerArg(p),) { "
         "(__field_code, __display_path, "
         "__pointer_p,) => ::core::write!(__formatter, \"{__field_code:?} at {__display_path} {n}\", n = 1) }"},
        {"guard before a plain write", record("\"{self}\"", Form::AsWritten, "", true),
         std::string(kGuard) + "::core::write!(__formatter, \"{self}\")"},
        {"guard before the binding match",
         record("\"{self} {__display0}\"", Form::Rewritten, "", true,
                {bind("__display0", "_0", BindingKind::AsDisplay)}),
         std::string(kGuard) + "match (::quarvel::__private21::DisplayArg(_0).display(),) { (__display0,) => "
                               "::core::write!(__formatter, \"{self} {__display0}\") }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::norm(render_display(c.d, kFormatter)), test::norm(c.want));
    }
}

// A string kept as written gets the fields as arguments: positional ones
// before the user's, named ones after them, each at its field.
TEST(Render, FieldArguments) {
    struct Case {
        const char* name;
        const char* lit;
        const char* args;
        const char* want_args;  // after `__formatter, LIT`
    };
    const Case cases[] = {
        {"named after the user's", "\"{code} {x:?} {n}\"", ", n = 1",
         ", n = 1, code = ::quarvel::__private21::DisplayArg(code).display(), x = *x"},
        {"a trailing comma of the user's is kept", "\"{x:?} {n}\"", ", n = 1,", ", n = 1, x = *x"},
        {"positional before the user's", "\"{0} {1:x} {n}\"", ", n = 1",
         ", ::quarvel::__private21::DisplayArg(_0).display(), *_1, n = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatPlan d = record(c.lit, Form::AsWritten, c.args);
        // The setup is derived from the row's text, so the wording matters: a row is positional
        // when its name contains that word. Renaming a row can change what it tests.
        bool positional = std::string(c.name).find("positional") != std::string::npos;
        const char* names[2] = {"code", "x"};
        const char* fields[2] = {"code", "x"};
        // Positional arguments have no name, and the tuple members they stand for are bound as
        // `_0` and `_1`.
        if (positional) {
            names[0] = names[1] = "";
            fields[0] = "_0";
            fields[1] = "_1";
        }
        // The row whose string has no `code` starts at index 1 and gets only `x`. The others get
        // both arguments, since an argument that the string does not use would be an error in
        // Rust.
        bool both = std::string(c.lit).find("code") != std::string::npos || positional;
        for (int i = both ? 0 : 1; i < 2; ++i) {
            // Each argument has a location of its own, 40 for the first and 41 for the second, so
            // a mix-up between them would show.
            const Span at = Span::input(40 + static_cast<uint32_t>(i));
            // A missing name is what makes the argument positional. The first one is rendered
            // through DisplayArg and the second as a value, which gives `*x` or `*_1`.
            d.field_args.push_back(FieldArg{positional ? nullopt : Opt<Ident>(Ident{names[i], false, at}),
                                            Ident{fields[i], false, Span::call_site()},
                                            i == 0 ? BindingKind::AsDisplay : BindingKind::Value, at});
        }
        TokenStream out = render_display(d, kFormatter);
        EXPECT_EQ(test::norm(out), test::norm(std::string("::core::write!(__formatter, ") + c.lit + c.want_args + ")"));
        // Every token of an argument's value reports at its field.
        for (size_t i = 0; i < out.size(); ++i) {
            // Both names come from the first argument alone, so location 40 is the right one for
            // each. The row with just `x` contains neither, and this check has nothing to do
            // there.
            if (out.text(TokenId(i)) == "DisplayArg" || out.text(TokenId(i)) == "display") {
                EXPECT_EQ(out[i].span.loc, Span::input(40).loc) << out.text(TokenId(i));
            }
        }
    }
}

// The overload that takes a stream must add to what is already there. The stream starts with a
// statement, so replacing the content instead of appending would be noticed.
TEST(Render, RenderIntoAppendsWhatRenderReturns) {
    FormatPlan d = record("\"x {}\"", Form::AsWritten, ", 1");
    TokenStream out = lex_fixed("let _ = 0;");
    render_display(d, kFormatter, out);
    EXPECT_EQ(test::norm(out), test::norm("let _ = 0; " + test::norm(render_display(d, kFormatter))));
}

// A string kept as written gets stand-ins around the user's arguments; a
// named one adds its comma unless the arguments end in one.
TEST(Render, StandInArguments) {
    struct Case {
        const char* name;
        const char* args;
        uint32_t positionals;
        Vec<const char*> names;
        const char* want;
    };
    const Case cases[] = {
        {"positionals before the arguments", ", n = 1", 2, {}, ", &0u8, &0u8, n = 1"},
        {"names after them", ", n = 1", 0, {"a", "b"}, ", n = 1, a = &0u8, b = &0u8"},
        {"a trailing comma is reused", ", n = 1,", 0, {"a"}, ", n = 1, a = &0u8"},
        {"names without arguments", "", 1, {"a"}, ", &0u8, a = &0u8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The literal is the same in each row and does not need to fit the arguments, as only the
        // argument list changes.
        FormatPlan d = record("\"{a:Q}\"", Form::UnknownTrait, c.args);
        for (uint32_t i = 0; i < c.positionals; ++i)
            d.field_args.push_back(FieldArg{nullopt, Ident{}, BindingKind::Reference, d.format_span});
        for (const char* n : c.names)
            d.field_args.push_back(
                FieldArg{Ident{n, false, d.format_span}, Ident{}, BindingKind::Reference, d.format_span});
        TokenStream out = render_display(d, kFormatter);
        EXPECT_EQ(test::norm(out), test::norm(std::string("::core::write!(__formatter, \"{a:Q}\" ") + c.want + ")"));
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i].kind == Kind::Literal && out.text(TokenId(i)) == "0u8") {
                EXPECT_EQ(out[i].span, d.format_span);
            }
        }
    }
}

// What a token is in the output and where it is reported; call-site tokens
// are left out.
Vec<std::pair<std::string, uint32_t>> user_spanned(const TokenStream& ts, size_t from) {
    Vec<std::pair<std::string, uint32_t>> out;
    for (size_t i = from; i < ts.size(); ++i) {
        const Token& t = ts[i];
        // A group is listed once, by its opening entry, so the closing one is skipped.
        if (t.kind == Kind::Close) continue;
        Span s = t.tree_span();
        if (s == Span::call_site()) continue;
        // A group has no text of its own and gets a fixed word, and punctuation is stored as a
        // character. Everything else is read from the stream.
        std::string text = t.kind == Kind::Open    ? "group"
                           : t.kind == Kind::Punct ? std::string(1, t.ch)
                                                   : std::string(ts.text(TokenId(i)));
        out.emplace_back(text, s.loc);
    }
    return out;
}

// Gives each part of the plan a different location, so the output shows which part every token
// took its span from. Locations 10 and 11 are the arguments, 20 and 21 the first binding, 30 and
// 31 the second, and 1 the literal.
TEST(Render, SpansOfGuardLiteralArgumentsAndBindings) {
    FormatPlan d = record("\"{self} {__display_code} {}\"", Form::Rewritten, "", true);
    // The lexed arguments are replaced by tokens pushed one at a time, which is how the comma and
    // the name get separate spans.
    d.arg_tokens = TokenStream();
    d.arg_tokens.push_punct(',', false, Span::input(10));
    d.arg_tokens.push_ident("n", Span::input(11));
    d.bindings.push_back(FieldBinding{Ident{"__display_code", false, Span::input(20)},
                                      Ident{"code", false, Span::input(21)}, BindingKind::AsDisplay});
    d.bindings.push_back(FieldBinding{Ident{"__pointer_p", false, Span::input(30)}, Ident{"p", false, Span::input(31)},
                                      BindingKind::Pointer});

    TokenStream out = render_display(d, kFormatter);
    // The guard: every token and group at the format literal.
    const size_t guard_len = lex_fixed(kGuard).size();
    // Must hold before the loop, which indexes the output up to the guard's length.
    ASSERT_GT(out.size(), guard_len);
    for (size_t i = 0; i < guard_len; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].span, d.format_span);
        // A group also has a span for the whole of it, and both of its entries carry that span, so
        // both are checked.
        if (out[i].kind == Kind::Open || out[i].kind == Kind::Close) {
            EXPECT_EQ(out[i].whole, d.format_span);
        }
    }
    // After it, only the bindings, the literal and the arguments keep their
    // spans; the adapter call is at the literal, everything else the
    // rendering writes (the `PointerArg` path too) at the call site.
    const uint32_t lit = Span::input(1).loc;
    // In output order: the matched tuple, the pattern, then the literal and the arguments. Each
    // `::` counts as two entries. `__private21` is missing between the colons because it has the
    // call-site span, and `p` appears without its wrapper for the same reason.
    const Vec<std::pair<std::string, uint32_t>> want = {
        {":", lit},
        {":", lit},
        {"quarvel", lit},
        {":", lit},
        {":", lit},
        {":", lit},
        {":", lit},
        {"DisplayArg", lit},
        {"group", lit},
        {"code", Span::input(21).loc},
        {".", lit},
        {"display", lit},
        {"group", lit},
        {"p", Span::input(31).loc},
        {"__display_code", Span::input(20).loc},
        {"__pointer_p", Span::input(30).loc},
        {"\"{self} {__display_code} {}\"", lit},
        {",", Span::input(10).loc},
        {"n", Span::input(11).loc},
    };
    EXPECT_EQ(user_spanned(out, guard_len), want);
}

}  // namespace
}  // namespace qv
