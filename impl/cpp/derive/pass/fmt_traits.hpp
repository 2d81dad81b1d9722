// The formatting traits a placeholder can ask for, from fmt_traits.def.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// A formatting trait a placeholder can require, in this order.
enum class Trait : uint8_t {
#define QV_FMT_TRAIT(name, type) name,
#include "derive/pass/fmt_traits.def"
#undef QV_FMT_TRAIT
};

struct TraitInfo {
    const char* name;  // in `::core::fmt`
    const char* type;  // the format spec's type that selects it, "" for none
};

inline constexpr TraitInfo kTraits[] = {
#define QV_FMT_TRAIT(name, type) {#name, type},
#include "derive/pass/fmt_traits.def"
#undef QV_FMT_TRAIT
};
inline constexpr size_t kTraitCount = sizeof(kTraits) / sizeof(kTraits[0]);

inline const TraitInfo& info(Trait t) { return kTraits[static_cast<size_t>(t)]; }

}  // namespace qv
