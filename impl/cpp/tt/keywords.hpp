// Lookups over the keyword table in tt/keywords.def.
#pragma once

#include <cstdint>

#include "tt/str.hpp"

namespace qv {

enum KeywordRole : uint8_t {
    Reserved = 1,
    NotType = 2,
    NeverPath = 4,
    BeginsExpr = 8,
};

struct Keyword {
    Str word;
    uint8_t roles;
};

inline constexpr Keyword kKeywords[] = {
#define QV_KEYWORD(word, roles) {word, static_cast<uint8_t>(roles)},
#include "tt/keywords.def"
#undef QV_KEYWORD
};

// Whether `word`, written without `r#`, is a keyword with `role`.
constexpr bool is_keyword(Str word, KeywordRole role) {
    // Length and first letter first: a plain loop over the table, unoptimized.
    for (const Keyword& k : kKeywords)
        if (k.word.size() == word.size() && k.word[0] == word[0] && k.word == word) return (k.roles & role) != 0;
    return false;
}

}  // namespace qv
