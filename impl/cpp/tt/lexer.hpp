// A Rust lexer producing the token trees the compiler hands to a derive.
// Used by tests, templates and the command-line tool.
#pragma once

#include "tt/base.hpp"
#include "tt/fail.hpp"
#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

struct SourcePos {
    uint32_t line = 1;    // 1-based
    uint32_t column = 1;  // 1-based, in characters
};

struct SourceRange {
    SourcePos start;
    SourcePos end;
};

struct LexResult {
    bool ok = true;
    TokenStream tokens;
    String error;  // when !ok
    SourcePos error_pos;
};

// Lexes `src`. When `positions` is given, each span gets a fresh input handle
// whose index is its entry in `positions`; otherwise every token gets `fixed`.
// Doc comments become `#[doc = "..."]` attributes, as the compiler gives them.
LexResult lex(Str src, Vec<SourceRange>* positions, Span fixed = Span::call_site());

// "line:col" of the start of a span handle made by `lex` with positions;
// "call" and "mixed" for the call and mixed site.
String position_text(const Vec<SourceRange>& positions, uint32_t handle);

// Lexes a source text in which every token carries `span`; throws
// qv::Fail when the text does not lex (only used on fixed templates
// and test inputs).
TokenStream lex_fixed(Str src, Span span = Span::call_site());

}  // namespace qv
