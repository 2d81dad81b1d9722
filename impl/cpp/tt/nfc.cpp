/*
 * Brings text into Unicode normalization form C. to_nfc decodes the text, replaces each character
 * by its full decomposition, sorts the combining marks by class, and then joins them back to their
 * starters through compose. The mappings come from sorted tables searched by bisection, except
 * Hangul, which is computed. may_change_under_nfc is a cheaper test that only looks for a
 * character at or above kNfcInertBelow.
 */
#include "tt/nfc.hpp"

#include <cstdint>

#include "tt/base.hpp"

namespace qv {

namespace nfc_detail {
namespace {

struct CombiningRange {
    uint32_t lo, hi, ccc;
};

#include "tt/nfc_table.def"

// A mapping of kDecomposition; `second` 0 for a singleton.
struct Decomposition {
    char32_t cp, first, second;
};

// cp sits in the top bits, above two 21-bit fields, so `d >> 42` alone is the search key; 21 bits
// hold any code point.
Decomposition unpack(uint64_t d) {
    return Decomposition{static_cast<char32_t>(d >> 42), static_cast<char32_t>((d >> 21) & 0x1FFFFF),
                         static_cast<char32_t>(d & 0x1FFFFF)};
}

// Hangul syllables are composed of jamo by arithmetic.
constexpr uint32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr uint32_t kLCount = 19, kVCount = 21, kTCount = 28, kSCount = kLCount * kVCount * kTCount;

uint32_t combining_class(char32_t c) {
    if (c < kNfcInertBelow) return 0;
    const CombiningRange* r = find_range(kCombiningClass, c);
    return r ? r->ccc : 0;
}

// The mapping of `c`, or one whose `cp` is 0.
Decomposition decomposition(char32_t c) {
    constexpr size_t n = sizeof kDecomposition / sizeof kDecomposition[0];
    size_t i = partition_point(kDecomposition, [c](uint64_t d) { return (d >> 42) < c; });
    return i < n && (kDecomposition[i] >> 42) == c ? unpack(kDecomposition[i]) : Decomposition{0, 0, 0};
}

void decompose(char32_t c, Vec<char32_t>& out) {
    // The subtraction is unsigned, so a c below kSBase wraps to a huge value and one comparison
    // tests both ends. U+AC01 gives s = 1 and so U+1100, U+1161, U+11A8.
    if (c - kSBase < kSCount) {
        uint32_t s = c - kSBase;
        out.push_back(kLBase + s / (kVCount * kTCount));
        out.push_back(kVBase + s % (kVCount * kTCount) / kTCount);
        if (s % kTCount) out.push_back(kTBase + s % kTCount);
        return;
    }
    if (Decomposition d = decomposition(c); d.cp) {
        // A mapping goes one step only and its parts may have mappings of their own, hence the
        // recursion.
        decompose(d.first, out);
        if (d.second) decompose(d.second, out);
        return;
    }
    out.push_back(c);
}

// The primary composite of `a` and `b`, or 0.
char32_t compose(char32_t a, char32_t b) {
    if (a - kLBase < kLCount && b - kVBase < kVCount) return kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
    // a must be a syllable without a trailing jamo, and b must lie above kTBase, which itself
    // stands for none.
    if (a - kSBase < kSCount && (a - kSBase) % kTCount == 0 && b - kTBase - 1 < kTCount - 1) return a + (b - kTBase);
    constexpr size_t n = sizeof kComposition / sizeof kComposition[0];
    // kComposition holds indices into kDecomposition, and the search relies on their order by
    // first, then second.
    size_t lo = partition_point(kComposition, [a, b](uint16_t k) {
        Decomposition d = unpack(kDecomposition[k]);
        return d.first < a || (d.first == a && d.second < b);
    });
    if (lo == n) return 0;
    Decomposition d = unpack(kDecomposition[kComposition[lo]]);
    return d.first == a && d.second == b ? d.cp : 0;
}

}  // namespace
}  // namespace nfc_detail

bool may_change_under_nfc(Str s) {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        CodePoint cp = first_code_point(s.substr(i));
        if (cp.value >= nfc_detail::kNfcInertBelow) return true;
        i += cp.length;
    }
    return false;
}

String to_nfc(Str s) {
    using namespace nfc_detail;
    Vec<char32_t> cps;
    for (size_t i = 0; i < s.size();) {
        CodePoint cp = first_code_point(s.substr(i));
        // A real U+FFFD takes three bytes, so length 1 means a malformed byte; the text is then
        // returned unchanged.
        if (cp.value == 0xFFFD && cp.length == 1) return String(s);
        decompose(cp.value, cps);
        i += cp.length;
    }
    // Canonical order: each run of non-starters sorted by class, stably.
    Vec<uint32_t> classes;
    for (char32_t c : cps) classes.push_back(combining_class(c));
    for (size_t i = 1; i < cps.size(); ++i) {
        // Stopping at class 0 keeps a starter in place, and the strict comparison keeps equal
        // classes in order and marks behind their starter: classes 230, 220 are swapped, 230, 230
        // are not.
        for (size_t j = i; j > 0 && classes[j] != 0 && classes[j - 1] > classes[j]; --j) {
            char32_t c = cps[j];
            cps[j] = cps[j - 1];
            cps[j - 1] = c;
            uint32_t k = classes[j];
            classes[j] = classes[j - 1];
            classes[j - 1] = k;
        }
    }
    // Composition: a character joins the last starter unless a character
    // between them has a class as high as its own, or is a starter.
    String out;
    if (cps.empty()) return out;
    Vec<char32_t> composed;
    composed.push_back(cps[0]);
    size_t starter = 0;
    uint32_t last_class = classes[0] ? 256 : 0;  // a leading non-starter composes with nothing
    for (size_t i = 1; i < cps.size(); ++i) {
        char32_t c = cps[i];
        uint32_t cc = classes[i];
        char32_t composite = last_class < cc || last_class == 0 ? compose(composed[starter], c) : 0;
        if (composite) {
            // c is absorbed here, so last_class still describes the last character kept.
            composed[starter] = composite;
            continue;
        }
        if (cc == 0) starter = composed.size();
        last_class = cc;
        composed.push_back(c);
    }
    for (char32_t c : composed) append_utf8(out, c);
    return out;
}

}  // namespace qv
