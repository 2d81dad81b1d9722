/*
 * Checks NFC normalization against a table of expected forms, and checks the quick test that lets
 * text skip it. The two are tied together: text that the quick test passes as unchanging must
 * equal its normalized form.
 */
#include <gtest/gtest.h>

#include <string>

#include "tt/nfc.hpp"
#include "tools/str_io.hpp"

namespace qv {
namespace {

// Marks are sorted by combining class before composing: in `a` U+0302 U+0323 the lower mark U+0323
// moves first, and both then merge into U+1EAD. For Hangul, U+11A8 is one past the filler U+11A7,
// so U+AC00 becomes U+AC01, while the filler itself must not compose.
TEST(Nfc, NormalizesAsUnicodeSays) {
    struct Case {
        const char* what;
        std::string in;
        std::string nfc;
    };
    // The expected forms are Python's unicodedata.normalize("NFC", ...).
    const Case cases[] = {
        {"ASCII", "size", "size"},
        {"composed", "gr\u00f6\u00dfe", "gr\u00f6\u00dfe"},
        {"decomposed", "gro\u0308\u00dfe", "gr\u00f6\u00dfe"},
        {"acute", "e\u0301", "\u00e9"},
        {"marks in canonical order", "a\u0323\u0302", "\u1ead"},
        {"marks reordered first", "a\u0302\u0323", "\u1ead"},
        {"a mark past one of a lower class", "A\u030a\u0327", "\u00c5\u0327"},
        {"blocked by a mark of the same class", "a\u0301\u0301", "\u00e1\u0301"},
        {"leading non-starter", "\u0301a", "\u0301a"},
        {"singleton to ASCII (Kelvin sign)", "\u212a", "K"},
        {"singleton (ohm sign)", "\u2126", "\u03a9"},
        {"singleton to a composite (angstrom sign)", "\u212b", "\u00c5"},
        {"composition exclusion", "\u0958", "\u0915\u093c"},
        {"non-starter decomposition", "\u0344", "\u0308\u0301"},
        {"two starters compose", "\u0cbf\u0cd5", "\u0cc0"},
        {"outside the BMP, excluded", "\U0001d15e", "\U0001d157\U0001d165"},
        {"Hangul LV", "\u1100\u1161", "\uac00"},
        {"Hangul LVT", "\u1100\u1161\u11a8", "\uac01"},
        {"Hangul LV syllable and T", "\uac00\u11a8", "\uac01"},
        {"Hangul LVT syllable", "\ud55c", "\ud55c"},
        {"Hangul LVT syllable takes no second T", "\uac01\u11a8", "\uac01\u11a8"},
        {"Hangul LV syllable and the filler before the first T", "\uac00\u11a7", "\uac00\u11a7"},
        {"empty", "", ""},
        {"not UTF-8", "a\xc3", "a\xc3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::string(to_nfc(c.in)), c.nfc);
        // Text NFC leaves alone is seen to be so without normalizing.
        if (!may_change_under_nfc(c.in)) {
            // Only a false answer is binding. True means that the text may change, so it is not
            // checked against the result here.
            EXPECT_EQ(c.in, c.nfc);
        }
    }
}

TEST(Nfc, TextOfCodePointsNormalizationLeavesAloneSkipsIt) {
    // U+0149 has only a compatibility decomposition, which NFC does not apply.
    const std::string alone[] = {"", "size", "r#type", "_0", "gr\u00f6\u00dfe", "\u00e9t\u00e9", "\u0149"};
    for (const std::string& s : alone) EXPECT_FALSE(may_change_under_nfc(s)) << s;
    // The Kelvin sign changes on its own, so looking for combining marks alone would not be
    // enough.
    const std::string may[] = {"e\u0301", "\u212a", "a\u0300"};  // U+0300: the first code point NFC changes
    for (const std::string& s : may) EXPECT_TRUE(may_change_under_nfc(s)) << s;
}

}  // namespace
}  // namespace qv
