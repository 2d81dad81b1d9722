// Lookups over the keyword table in tt/keywords.def.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

enum KeywordRole : uint8_t {
    Reserved = 1,
    NotType = 2,
    NeverPath = 4,
    BeginsExpr = 8,
};

struct Keyword {
    std::string_view word;
    uint8_t roles;
};

inline constexpr Keyword kKeywords[] = {
#define QV_KEYWORD(word, roles) {word, static_cast<uint8_t>(roles)},
#include "tt/keywords.def"
#undef QV_KEYWORD
};

// Whether `word`, written without `r#`, is a keyword with `role`.
constexpr bool is_keyword(std::string_view word, KeywordRole role) {
    for (const Keyword& k : kKeywords)
        if (k.word == word) return (k.roles & role) != 0;
    return false;
}

}  // namespace qv
