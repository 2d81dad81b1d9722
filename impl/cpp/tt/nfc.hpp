// Unicode Normalization Form C, in which the compiler compares identifiers.
#pragma once

#include "tt/str.hpp"

namespace qv {

// Whether NFC may change `s`: false, without decoding, for ASCII text, and
// for text whose code points normalization leaves alone (Latin-1 and the
// Latin extensions among them).
bool may_change_under_nfc(Str s);

// `s` in NFC: canonically decomposed, reordered and composed. Text that is not
// UTF-8 comes back unchanged.
String to_nfc(Str s);

}  // namespace qv
