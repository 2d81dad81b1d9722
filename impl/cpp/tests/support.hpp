// Helpers shared by the unit tests.
#pragma once

#include <string>

#include "derive/ast.hpp"
#include "derive/context.hpp"
#include "syntax/tree.hpp"
#include "tt/base.hpp"
#include "tt/host.hpp"
#include "tt/lexer.hpp"
#include "tt/tt.hpp"

namespace qv::test {

// Source text lexed with one span handle per token, for span checks.
struct Source {
    TokenStream tokens;
    Vec<SourceRange> positions;
    // "line:col" of a span's location, "call" for the call site.
    std::string at(Span s) const;
    std::string at_res(Span s) const;
};

Source lex_source(const std::string& src);

// Token text with every token separated by one space, whatever its spacing,
// for comparing token sequences in tests.
std::string norm(const TokenStream& ts);
std::string norm(const std::string& src);

// An item lexed with positions and parsed, with the context of a derive on
// it. Throws std::logic_error when the item does not parse.
struct Parsed {
    Source src;
    syntax::DeriveInput item;
    NoJoinHost host;
    Opt<Context> cx;

    explicit Parsed(const std::string& text);
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
};

// The model of a parsed item; throws std::logic_error when it cannot be built.
Input model_of(const Parsed& p);

}  // namespace qv::test
