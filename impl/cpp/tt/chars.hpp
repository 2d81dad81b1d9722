// The classes of ASCII characters as the Rust lexer reads them, as constant
// data: the engine is built without optimization, where a table lookup beats
// a comparison chain or a call per character. Bytes from 0x80 up have no
// class here; what they are is the caller's to say.
#pragma once

#include <cstdint>

#include "tt/inline.hpp"
#include "tt/str.hpp"

namespace qv {

enum : uint8_t { kSpaceChar = 1, kIdentStartChar = 2, kDigitChar = 4, kPunctChar = 8 };

// The characters of punctuation tokens, as the compiler's `Punct` accepts
// them; the Rust bridge's own list is compared with this line by a test.
inline constexpr const char kPunctChars[] = "=<>!~+-*/%^&|@.,;:#$?";

namespace chars_detail {

constexpr struct AsciiClasses {
    uint8_t of[256] = {};
    constexpr AsciiClasses() {
        for (char c : Str(" \t\n\r")) of[static_cast<unsigned char>(c)] = kSpaceChar;
        for (int c = 'a'; c <= 'z'; ++c) of[c] = kIdentStartChar;
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = kIdentStartChar;
        of[static_cast<unsigned char>('_')] = kIdentStartChar;
        for (int c = '0'; c <= '9'; ++c) of[c] = kDigitChar;
        // The characters of punctuation tokens; `'` begins a lifetime or a
        // character literal instead.
        for (char c : Str(kPunctChars)) of[static_cast<unsigned char>(c)] = kPunctChar;
    }
} kAsciiClasses;

}  // namespace chars_detail

// The table, indexed by a char as unsigned char, for loops that read it
// often (unoptimized, a local pointer to it costs less than each call).
inline constexpr const uint8_t* kCharClasses = chars_detail::kAsciiClasses.of;

// The class of `c`: one of the k...Char values, or 0.
QV_INLINE uint8_t char_class(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }
// Whether `c` is an ASCII digit.
QV_INLINE bool is_digit_char(char c) { return char_class(c) == kDigitChar; }
// Whether `c` may continue an ASCII identifier.
QV_INLINE bool is_ident_char(char c) { return (char_class(c) & (kIdentStartChar | kDigitChar)) != 0; }

}  // namespace qv
