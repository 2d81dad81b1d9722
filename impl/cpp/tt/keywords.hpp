// Lookups over the keyword table in tt/keywords.def.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tt/str.hpp"

namespace qv {

enum KeywordRole : uint8_t {
    Reserved = 1,
    Later = 2,
    NeverRaw = 4,
    NotType = 8,
    NeverPath = 16,
    BeginsExpr = 32,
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

namespace keywords_detail {

constexpr size_t kMaxLength = 8;

// The table grouped by word length, so that a lookup compares a handful of
// words: the engine is built without optimization, where each comparison
// in a scan of the whole table costs.
struct ByLength {
    uint8_t begin[kMaxLength + 2] = {};
    Keyword words[sizeof(kKeywords) / sizeof(kKeywords[0])] = {};
    constexpr ByLength() {
        size_t k = 0;
        for (size_t len = 0; len <= kMaxLength; ++len) {
            begin[len] = static_cast<uint8_t>(k);
            for (const Keyword& w : kKeywords)
                if (w.word.size() == len) words[k++] = w;
        }
        begin[kMaxLength + 1] = static_cast<uint8_t>(k);
    }
};

inline constexpr ByLength kByLength;
static_assert(kByLength.begin[kMaxLength + 1] == sizeof(kKeywords) / sizeof(kKeywords[0]),
              "a keyword is longer than kMaxLength");

}  // namespace keywords_detail

// The roles of `word`, written without `r#`; 0 for a word not in the table.
constexpr uint8_t keyword_roles(Str word) {
    using namespace keywords_detail;
    size_t n = word.size();
    if (n == 0 || n > kMaxLength) return 0;
    for (size_t i = kByLength.begin[n]; i < kByLength.begin[n + 1]; ++i) {
        const Keyword& k = kByLength.words[i];
        if (k.word[0] == word[0] && k.word == word) return k.roles;
    }
    return 0;
}

// Whether `word`, written without `r#`, is a keyword with `role`.
constexpr bool is_keyword(Str word, KeywordRole role) { return (keyword_roles(word) & role) != 0; }

}  // namespace qv
