// quarvel-shapes: reads items from standard input and prints, for each, the
// shape the engine's parser gives it, in the form the corpus comparison
// (corpus/, scripts/corpus.sh) expects of syn.
//
// Input: per item, its length in bytes on a line, then the item's text and a
// newline. Output: per item, lines describing its parts, or one line
// `error MESSAGE`, then `end`.
#include <cstdio>
#include <iostream>
#include <string>

#include "syntax/parse.hpp"
#include "tt/lexer.hpp"

namespace qv::syntax {
namespace quarvel_shapes_detail {
namespace {

// Token text separated by single spaces, invisible delimiters left out.
std::string norm(const TokenStream& ts, size_t b, size_t e) {
    std::string out;
    for (size_t i = b; i < e; ++i) {
        if (ts[i].delim() == Delim::None && (ts[i].kind == Kind::Open || ts[i].kind == Kind::Close)) continue;
        if (!out.empty()) out.push_back(' ');
        out += ts.range_to_string(TokenRange::of(TokenId(i)));
    }
    return out;
}

std::string norm(const TokenStream& ts, Range r) {
    return r.empty() ? std::string() : norm(ts, r.b.index(), r.e.index());
}

std::string attr_paths(const TokenStream& ts, const Vec<Attribute>& attrs) {
    std::string out;
    for (size_t i = 0; i < attrs.size(); ++i) {
        if (i) out += ",";
        out += norm(ts, attrs[i].path);
    }
    return out;
}

void fields(const DeriveInput& in, const Fields& f, std::string& out) {
    const TokenStream& ts = in.ts();
    out += f.kind == FieldsKind::Named     ? "fields named\n"
           : f.kind == FieldsKind::Unnamed ? "fields unnamed\n"
                                           : "fields unit\n";
    for (size_t i = 0; i < f.list.size(); ++i) {
        const Field& field = f.list[i];
        std::string name = field.ident.valid() ? ts.range_to_string(Range::of(field.ident)) : std::to_string(i);
        out += "field " + name + " | " + norm(ts, field.vis) + " | " + norm(ts, in.type(field.ty).range) + " | " +
               attr_paths(ts, field.attrs) + "\n";
    }
}

std::string shape(const DeriveInput& in) {
    const TokenStream& ts = in.ts();
    std::string out;
    out += in.kind == DataKind::Struct ? "kind struct\n" : in.kind == DataKind::Enum ? "kind enum\n" : "kind union\n";
    out += "name " + ts.range_to_string(Range::of(in.ident)) + "\n";
    out += "attrs " + attr_paths(ts, in.attrs) + "\n";
    out += "vis " + norm(ts, in.vis) + "\n";
    for (const GenericParam& p : in.generics.params) {
        out += "param " + norm(ts, Range{p.attrs.e, p.head.e}) + "\n";
        if (!p.default_value.empty()) out += "default " + norm(ts, p.default_value) + "\n";
    }
    for (Range r : in.generics.where_clause.predicates) out += "where " + norm(ts, r) + "\n";
    if (in.kind == DataKind::Enum) {
        for (const Variant& v : in.variants) {
            out += "variant " + ts.range_to_string(Range::of(v.ident)) + " | " + norm(ts, v.discriminant) + " | " +
                   attr_paths(ts, v.attrs) + "\n";
            fields(in, v.fields, out);
        }
    } else {
        fields(in, in.fields, out);
    }
    return out;
}

std::string one_line(std::string s) {
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

}  // namespace
}  // namespace quarvel_shapes_detail
}  // namespace qv::syntax

int main() {
    using namespace qv;
    using namespace qv::syntax;
    using namespace qv::syntax::quarvel_shapes_detail;
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        size_t n = std::stoul(line);
        std::string text(n, '\0');
        std::cin.read(text.data(), static_cast<std::streamsize>(n));
        std::cin.ignore(1);  // the newline after the text
        LexResult lexed = lex(text, nullptr);
        if (!lexed.ok) {
            std::cout << "error lexer: " << one_line(lexed.error) << "\nend\n";
            continue;
        }
        auto r = parse_derive_input(lexed.tokens);
        if (!r.ok()) std::cout << "error " << one_line(r.error().messages()[0].text) << "\nend\n";
        else std::cout << shape(r.value()) << "end\n";
    }
    return 0;
}
