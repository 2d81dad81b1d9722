// Typed indices. Each table of the engine has its own id type, so an index
// into one table never converts to an index into another, nor to a number.
#pragma once

#include <cstdint>

#include "tt/inline.hpp"

namespace qv {

// The index of an entry of the table named by `Tag`. A default-constructed id
// is invalid: it stands for "no entry".
template <class Tag>
class Id {
public:
    QV_INLINE constexpr Id() {}
    QV_INLINE constexpr explicit Id(uint32_t index) : v_(index) {}

    QV_INLINE constexpr bool valid() const { return v_ != kInvalid; }
    QV_INLINE constexpr uint32_t index() const { return v_; }

    QV_INLINE friend constexpr bool operator==(Id a, Id b) { return a.v_ == b.v_; }
    QV_INLINE friend constexpr bool operator<(Id a, Id b) { return a.v_ < b.v_; }

private:
    static constexpr uint32_t kInvalid = UINT32_MAX;
    uint32_t v_ = kInvalid;
};

}  // namespace qv
