// quarvel-expand: runs the derive on every item of a Rust file that derives
// `Error` and prints the generated code, or the compile errors with
// file:line:column.
//
//   quarvel-expand [--spans] [--join] [--check EXPECTED] FILE.rs
//
// --spans  prints each output token with the source position of its span
// --join   lets the engine join spans (the compiler on stable Rust cannot)
// --check  prints nothing but compares what would be printed with the file
//          EXPECTED; exits with 1 and shows the first difference if they
//          differ. With UPDATE_EXPECT=1 in the environment it writes EXPECTED
//          instead.
//
// Items are found at the top level and in inline modules. A derive of `Error`
// elsewhere (inside a macro, a function body or a `cfg_attr`, or on an item
// that is not a struct, enum or union) is not expanded, and a note on stderr
// says where and why.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "derive/expand.hpp"
#include "tools/layout.hpp"
#include "tools/source_host.hpp"
#include "tt/base.hpp"
#include "tt/lexer.hpp"
#include "tt/lit.hpp"

namespace qv {
namespace quarvel_expand_detail {
namespace {

// Whether the token at `i` begins `derive(..., Error, ...)`, where `Error`
// may end a path.
bool names_error_derive(const TokenStream& ts, size_t i) {
    if (i >= ts.size() || ts[i].kind != Kind::Ident || ts.text(TokenId(i)) != "derive") return false;
    size_t open = i + 1;
    if (open >= ts.size() || !ts[open].is_open(Delim::Paren)) return false;
    size_t close = open + ts[open].jump;
    for (size_t k = open + 1; k < close; ++k) {
        if (ts[k].kind != Kind::Ident || ts.text(TokenId(k)) != "Error") continue;
        bool last_of_path = k + 1 == close || ts[k + 1].is_punct(',');
        if (last_of_path) return true;
    }
    return false;
}

// `#[derive(..., Error, ...)]`, given the index of its bracket.
bool derives_error(const TokenStream& ts, size_t bracket) { return names_error_derive(ts, bracket + 1); }

// An item: the token trees [b, e), less its `#[derive(...)]` attributes,
// which the compiler does not hand to the derive either.
struct Item {
    size_t b, e;
    Vec<std::pair<size_t, size_t>> skipped;
};

// Finds items that derive Error among the token trees [b, e), looking into
// module bodies.
void find_items(const TokenStream& ts, size_t b, size_t e, Vec<Item>& out) {
    size_t i = b;
    while (i < e) {
        if (ts[i].is_punct('#') && i + 1 < e && ts[i + 1].is_open(Delim::Bracket)) {
            size_t start = i;
            bool derive = false;
            Vec<std::pair<size_t, size_t>> skipped;
            while (i < e && ts[i].is_punct('#') && i + 1 < e && ts[i + 1].is_open(Delim::Bracket)) {
                bool this_one = derives_error(ts, i + 1);
                size_t next = ts.next(i + 1);
                if (ts.text(TokenId(i + 2)) == "derive") skipped.push_back({i, next});
                derive = derive || this_one;
                i = next;
            }
            // Visibility and the item keyword.
            size_t k = i;
            if (k < e && ts[k].kind == Kind::Ident && ts.text(TokenId(k)) == "pub") {
                k++;
                if (k < e && ts[k].is_open(Delim::Paren)) k = ts.next(k);
            }
            bool data =
                k < e && ts[k].kind == Kind::Ident &&
                (ts.text(TokenId(k)) == "struct" || ts.text(TokenId(k)) == "enum" || ts.text(TokenId(k)) == "union");
            if (derive && data) {
                bool is_struct = ts.text(TokenId(k)) == "struct";
                size_t j = k + 1;
                while (j < e) {
                    if (ts[j].is_punct(';')) {
                        j++;
                        break;
                    }
                    if (ts[j].is_open(Delim::Brace)) {
                        j = ts.next(j);
                        break;
                    }
                    if (is_struct && ts[j].is_open(Delim::Paren)) {
                        j = ts.next(j);
                        continue;
                    }
                    j = ts.next(j);
                }
                out.push_back({start, j, std::move(skipped)});
                i = j;
            }
            continue;
        }
        if (ts[i].kind == Kind::Ident && ts.text(TokenId(i)) == "mod" && i + 2 < e && ts[i + 2].is_open(Delim::Brace)) {
            size_t open = i + 2;
            find_items(ts, open + 1, open + ts[open].jump, out);
            i = ts.next(open);
            continue;
        }
        i = ts.next(i);
    }
}

// A derive of `Error` that is not expanded: the index of its attribute's `#`
// and why.
struct Skip {
    size_t at;
    const char* why;
};

constexpr const char* kInMacro = "it is inside a macro, which quarvel-expand does not expand";
constexpr const char* kNested = "quarvel-expand looks for items only at the top level and in inline modules";
constexpr const char* kNotData = "it is not on a struct, enum or union";
constexpr const char* kCfgAttr = "quarvel-expand does not evaluate cfg_attr";

// Finds the derives of `Error` among the token trees [b, e) that no item
// of `find_items` holds (`expanded[i]` marks the `#` of those items'
// derives). `where` is why a derive here is not expanded, or null at module
// level.
void find_skips(const TokenStream& ts, size_t b, size_t e, const char* where, const std::vector<bool>& expanded,
                Vec<Skip>& out) {
    for (size_t i = b; i < e;) {
        const Token& t = ts[i];
        if (t.is_punct('#') && i + 1 < e && ts[i + 1].is_open(Delim::Bracket)) {
            size_t bracket = i + 1, close = bracket + ts[bracket].jump;
            if (derives_error(ts, bracket) && !expanded[i]) out.push_back({i, where ? where : kNotData});
            if (bracket + 1 < close && ts[bracket + 1].kind == Kind::Ident &&
                ts.text(TokenId(bracket + 1)) == "cfg_attr") {
                for (size_t k = bracket + 2; k < close; ++k) {
                    if (names_error_derive(ts, k)) {
                        out.push_back({i, kCfgAttr});
                        break;
                    }
                }
            }
            i = ts.next(bracket);
            continue;
        }
        if (t.kind == Kind::Ident && i + 1 < e && ts[i + 1].is_punct('!')) {
            // `name! (...)`, or `macro_rules! name { ... }`.
            size_t open = i + 2;
            if (open < e && ts[open].kind == Kind::Ident) open++;
            if (open < e && ts[open].kind == Kind::Open) {
                find_skips(ts, open + 1, open + ts[open].jump, kInMacro, expanded, out);
                i = ts.next(open);
                continue;
            }
        }
        if (t.kind == Kind::Ident && ts.text(TokenId(i)) == "mod" && i + 2 < e && ts[i + 2].is_open(Delim::Brace)) {
            size_t open = i + 2;
            find_skips(ts, open + 1, open + ts[open].jump, where, expanded, out);
            i = ts.next(open);
            continue;
        }
        if (t.kind == Kind::Open) find_skips(ts, i + 1, i + t.jump, where ? where : kNested, expanded, out);
        i = ts.next(i);
    }
}

// Appends printf-style text to `out`.
template <class... Args>
void appendf(std::string& out, const char* format, Args... args) {
    int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return;
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(buf.data(), buf.size(), format, args...);
    buf.pop_back();
    out += buf;
}

void print_spans(std::string& report, const TokenStream& out, const Vec<SourceRange>& pos) {
    for (size_t i = 0; i < out.size(); ++i) {
        const Token& t = out[i];
        std::string text =
            t.kind == Kind::Punct ? std::string(1, t.ch) : out.range_to_string(TokenRange::of(token_id(i)));
        if (t.kind == Kind::Open && t.delim() == Delim::None) text = "«";
        if (t.kind == Kind::Close && t.delim() == Delim::None) text = "»";
        Span s = t.tree_span();
        appendf(report, "%s @%s", text.c_str(), position_text(pos, s.loc).c_str());
        if (s.res != s.loc) appendf(report, " (resolves @%s)", position_text(pos, s.res).c_str());
        report += "\n";
    }
}

// Prints `file:line:col: error: message` for each compile_error! in `out`;
// returns how many there were.
int print_errors(std::string& report, const std::string& file, const TokenStream& out, const Vec<SourceRange>& pos) {
    int n = 0;
    for (size_t i = 0; i + 3 < out.size(); ++i) {
        if (out[i].kind == Kind::Ident && out.text(TokenId(i)) == "compile_error" && out[i + 1].is_punct('!') &&
            out[i + 2].is_open(Delim::Brace) && out[i + 3].kind == Kind::Literal) {
            Span start = i >= 3 ? out[i - 3].span : out[i].span;
            Opt<String> value = str_value(out.text(TokenId(i + 3)));
            std::string msg = value ? *value : std::string(out.text(TokenId(i + 3)));
            std::string at = position_text(pos, start.loc);
            if (at == "call" || at == "mixed") at = "(call site)";
            appendf(report, "%s:%s: error: %s\n", file.c_str(), at.c_str(), msg.c_str());
            n++;
        }
    }
    return n;
}

Opt<std::string> read_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullopt;
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

bool write_file(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

bool update_requested() {
    const char* v = std::getenv("UPDATE_EXPECT");
    return v != nullptr && std::string_view(v) == "1";
}

// Compares the report with the expected text; on a difference, shows the
// first line that differs.
int check(const std::string& report, const std::string& expected, const std::string& expected_file) {
    if (report == expected) return 0;
    size_t line = 1, at = 0;
    while (at < report.size() && at < expected.size() && report[at] == expected[at]) {
        if (report[at] == '\n') line++;
        at++;
    }
    auto line_at = [](const std::string& text, size_t pos) {
        size_t b = text.rfind('\n', pos == 0 ? 0 : pos - 1);
        b = b == std::string::npos || pos == 0 ? 0 : b + 1;
        size_t e = text.find('\n', pos);
        return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
    };
    std::fprintf(stderr,
                 "quarvel-expand: output differs from %s at line %zu\n  expected: %s\n  actual:   %s\n"
                 "(UPDATE_EXPECT=1 rewrites the file with the actual output)\n",
                 expected_file.c_str(), line, line_at(expected, at).c_str(), line_at(report, at).c_str());
    return 1;
}

}  // namespace
}  // namespace quarvel_expand_detail
}  // namespace qv

int main(int argc, char** argv) {
    using namespace qv;
    using namespace qv::quarvel_expand_detail;
    const char* usage = "usage: quarvel-expand [--spans] [--join] [--check EXPECTED] FILE.rs\n";
    bool spans = false, join = false;
    std::string file, expected_file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--spans") spans = true;
        else if (a == "--join") join = true;
        else if (a == "--check" && i + 1 < argc) expected_file = argv[++i];
        else if (a == "-h" || a == "--help") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "quarvel-expand: %s %s\n%s", a == "--check" ? "no file after" : "unknown option",
                         a.c_str(), usage);
            return 2;
        } else if (!file.empty()) {
            std::fprintf(stderr, "quarvel-expand: one file only, not %s and %s\n%s", file.c_str(), a.c_str(), usage);
            return 2;
        } else file = a;
    }
    if (file.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    Opt<std::string> source = read_file(file);
    if (!source) {
        std::fprintf(stderr, "quarvel-expand: cannot read %s\n", file.c_str());
        return 2;
    }
    bool update = !expected_file.empty() && update_requested();
    Opt<std::string> expected;
    if (!expected_file.empty() && !update) {
        expected = read_file(expected_file);
        if (!expected) {
            std::fprintf(stderr, "quarvel-expand: cannot read %s\n", expected_file.c_str());
            return 2;
        }
    }
    const std::string& src = *source;
    Vec<SourceRange> pos;
    LexResult lexed = lex(src, &pos);
    if (!lexed.ok) {
        std::fprintf(stderr, "%s:%u:%u: error: %s\n", file.c_str(), lexed.error_pos.line, lexed.error_pos.column,
                     lexed.error.c_str());
        return 1;
    }
    Vec<Item> items;
    find_items(lexed.tokens, 0, lexed.tokens.size(), items);
    std::vector<bool> expanded(lexed.tokens.size(), false);
    for (const Item& it : items)
        for (auto [sb, se] : it.skipped) expanded[sb] = true;
    Vec<Skip> skips;
    find_skips(lexed.tokens, 0, lexed.tokens.size(), nullptr, expanded, skips);
    for (const Skip& skip : skips) {
        std::string at = position_text(pos, lexed.tokens[skip.at].span.loc);
        std::fprintf(stderr, "%s:%s: note: derive(Error) not expanded: %s\n", file.c_str(), at.c_str(), skip.why);
    }
    SourceHost host(pos, join);
    int errors = 0;
    std::string report;
    for (const Item& it : items) {
        TokenStream item;
        size_t from = it.b;
        for (auto [sb, se] : it.skipped) {
            item.append_range(lexed.tokens, token_range(from, sb));
            from = se;
        }
        item.append_range(lexed.tokens, token_range(from, it.e));
        TokenStream out;
        try {
            out = derive_error(item, host);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quarvel-expand: internal error: %s\n", e.what());
            return 3;
        }
        errors += print_errors(report, file, out, pos);
        if (spans) print_spans(report, out, pos);
        else report += layout(out);
    }
    if (update) {
        if (!write_file(expected_file, report)) {
            std::fprintf(stderr, "quarvel-expand: cannot write %s\n", expected_file.c_str());
            return 2;
        }
        std::fprintf(stderr, "quarvel-expand: updated %s\n", expected_file.c_str());
        return 0;
    }
    if (expected) return check(report, *expected, expected_file);
    std::fputs(report.c_str(), stdout);
    return errors ? 1 : 0;
}
