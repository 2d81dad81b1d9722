// quarvel-expand: runs the derive on every item of a Rust file that derives
// `Error` and prints the generated code, or the compile errors with
// file:line:column.
//
//   quarvel-expand [--spans] [--join] FILE.rs
//
// --spans  prints each output token with the source position of its span
// --join   lets the engine join spans (the compiler on stable Rust cannot)
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "derive/lib.hpp"
#include "tt/host.hpp"
#include "tt/lexer.hpp"
#include "tt/lit.hpp"

namespace {

using namespace qv;

// A host whose spans are source ranges of the lexed file; joined spans are
// appended to the same table.
class FileHost final : public Host {
public:
    explicit FileHost(std::vector<SourceRange>& positions, bool can_join) : positions_(positions), can_join_(can_join) {}
    std::optional<Span> join(Span a, Span b) const override {
        if (!can_join_ || a.loc < 2 || b.loc < 2) return std::nullopt;
        positions_.push_back({positions_[a.loc - 2].start, positions_[b.loc - 2].end});
        return Span::input(static_cast<uint32_t>(positions_.size() - 1));
    }

private:
    std::vector<SourceRange>& positions_;
    bool can_join_;
};

std::string where(const std::vector<SourceRange>& pos, uint32_t handle) {
    if (handle == 0) return "call";
    if (handle == 1) return "mixed";
    if (handle - 2 >= pos.size()) return "?";
    const SourceRange& r = pos[handle - 2];
    return std::to_string(r.start.line) + ":" + std::to_string(r.start.column);
}

bool derives_error(const TokenStream& ts, size_t bracket) {
    // `#[derive(..., Error, ...)]` or a path ending in `Error`.
    size_t i = bracket + 1;
    if (i >= ts.size() || ts[i].kind != Kind::Ident || ts.text(i) != "derive") return false;
    size_t open = i + 1;
    if (open >= ts.size() || !ts[open].is_open(Delim::Paren)) return false;
    size_t close = open + ts[open].jump;
    for (size_t k = open + 1; k < close; ++k) {
        if (ts[k].kind != Kind::Ident || ts.text(k) != "Error") continue;
        bool last_of_path = k + 1 == close || ts[k + 1].is_punct(',');
        if (last_of_path) return true;
    }
    return false;
}

// An item: the token trees [b, e), less its `#[derive(...)]` attributes,
// which the compiler does not hand to the derive either.
struct Item {
    size_t b, e;
    std::vector<std::pair<size_t, size_t>> skipped;
};

// Finds items that derive Error among the token trees [b, e), looking into
// module bodies.
void find_items(const TokenStream& ts, size_t b, size_t e, std::vector<Item>& out) {
    size_t i = b;
    while (i < e) {
        if (ts[i].is_punct('#') && i + 1 < e && ts[i + 1].is_open(Delim::Bracket)) {
            size_t start = i;
            bool derive = false;
            std::vector<std::pair<size_t, size_t>> skipped;
            while (i < e && ts[i].is_punct('#') && i + 1 < e && ts[i + 1].is_open(Delim::Bracket)) {
                bool this_one = derives_error(ts, i + 1);
                size_t next = ts.next(i + 1);
                if (ts.text(i + 2) == "derive") skipped.push_back({i, next});
                derive = derive || this_one;
                i = next;
            }
            // Visibility and the item keyword.
            size_t k = i;
            if (k < e && ts[k].kind == Kind::Ident && ts.text(k) == "pub") {
                k++;
                if (k < e && ts[k].is_open(Delim::Paren)) k = ts.next(k);
            }
            bool data = k < e && ts[k].kind == Kind::Ident &&
                        (ts.text(k) == "struct" || ts.text(k) == "enum" || ts.text(k) == "union");
            if (derive && data) {
                bool is_struct = ts.text(k) == "struct";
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
        if (ts[i].kind == Kind::Ident && ts.text(i) == "mod" && i + 2 < e && ts[i + 2].is_open(Delim::Brace)) {
            size_t open = i + 2;
            find_items(ts, open + 1, open + ts[open].jump, out);
            i = ts.next(open);
            continue;
        }
        i = ts.next(i);
    }
}

void print_spans(const TokenStream& out, const std::vector<SourceRange>& pos) {
    for (size_t i = 0; i < out.size(); ++i) {
        const Token& t = out[i];
        std::string text = t.kind == Kind::Open || t.kind == Kind::Close ? out.range_to_string(i, i + 1)
                           : t.kind == Kind::Punct                        ? std::string(1, t.ch)
                                                                          : out.range_to_string(i, i + 1);
        if (t.kind == Kind::Open && t.delim() == Delim::None) text = "«";
        if (t.kind == Kind::Close && t.delim() == Delim::None) text = "»";
        Span s = t.tree_span();
        std::printf("%s @%s", text.c_str(), where(pos, s.loc).c_str());
        if (s.res != s.loc) std::printf(" (resolves @%s)", where(pos, s.res).c_str());
        std::printf("\n");
    }
}

// Prints `file:line:col: error: message` for each compile_error! in `out`;
// returns how many there were.
int print_errors(const std::string& file, const TokenStream& out, const std::vector<SourceRange>& pos) {
    int n = 0;
    for (size_t i = 0; i + 6 < out.size(); ++i) {
        if (out[i].kind == Kind::Ident && out.text(i) == "compile_error" && out[i + 1].is_punct('!') &&
            out[i + 2].is_open(Delim::Brace) && out[i + 3].kind == Kind::Literal) {
            Span start = i >= 3 ? out[i - 3].span : out[i].span;
            std::string msg = str_value(out.text(i + 3)).value_or(std::string(out.text(i + 3)));
            std::string at = where(pos, start.loc);
            if (at == "call" || at == "mixed") at = "(call site)";
            std::printf("%s:%s: error: %s\n", file.c_str(), at.c_str(), msg.c_str());
            n++;
        }
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    bool spans = false, join = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--spans") spans = true;
        else if (a == "--join") join = true;
        else if (a == "-h" || a == "--help") {
            std::printf("usage: quarvel-expand [--spans] [--join] FILE.rs\n");
            return 0;
        } else file = a;
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: quarvel-expand [--spans] [--join] FILE.rs\n");
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quarvel-expand: cannot read %s\n", file.c_str());
        return 2;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string src = buf.str();
    std::vector<SourceRange> pos;
    LexResult lexed = lex(src, &pos);
    if (!lexed.ok) {
        std::fprintf(stderr, "%s:%u:%u: error: %s\n", file.c_str(), lexed.error_pos.line, lexed.error_pos.column,
                     lexed.error.c_str());
        return 1;
    }
    std::vector<Item> items;
    find_items(lexed.tokens, 0, lexed.tokens.size(), items);
    FileHost host(pos, join);
    int errors = 0;
    for (const Item& it : items) {
        TokenStream item;
        size_t from = it.b;
        for (auto [sb, se] : it.skipped) {
            item.append_range(lexed.tokens, from, sb);
            from = se;
        }
        item.append_range(lexed.tokens, from, it.e);
        TokenStream out;
        try {
            out = derive_error(item, host);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quarvel-expand: internal error: %s\n", e.what());
            return 3;
        }
        errors += print_errors(file, out, pos);
        if (spans) print_spans(out, pos);
        else std::printf("%s\n", out.to_string().c_str());
    }
    return errors ? 1 : 0;
}
