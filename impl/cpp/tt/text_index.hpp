// A hash index from text to positions in a caller's list, for lists that can
// hold thousands of entries (fields, inferred bounds), where a linear search
// per lookup would make the derive quadratic. The index stores positions
// only and reads each entry's text back through `key(position)`, so the list
// may move its entries as it grows.
#pragma once

#include <cstdint>

#include "tt/base.hpp"
#include "tt/str.hpp"

namespace qv {

class TextIndex {
public:
    // The first position inserted under `text`.
    template <class Key>
    Opt<uint32_t> find(Str text, const Key& key) const {
        if (slots_.empty()) return nullopt;
        size_t mask = slots_.size() - 1;
        for (size_t s = hash(text) & mask;; s = (s + 1) & mask) {
            uint32_t p = slots_[s];
            if (p == kEmpty) return nullopt;
            if (key(p) == text) return p;
        }
    }

    // Adds `position` under `key(position)` unless that text is already there.
    template <class Key>
    void insert(uint32_t position, const Key& key) {
        if ((count_ + 1) * 2 > slots_.size()) grow(key);
        if (place(position, key)) ++count_;
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    static uint64_t hash(Str text) {
        uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }

    template <class Key>
    bool place(uint32_t position, const Key& key) {
        size_t mask = slots_.size() - 1;
        Str text = key(position);
        for (size_t s = hash(text) & mask;; s = (s + 1) & mask) {
            uint32_t p = slots_[s];
            if (p == kEmpty) {
                slots_[s] = position;
                return true;
            }
            if (key(p) == text) return false;
        }
    }

    template <class Key>
    void grow(const Key& key) {
        Vec<uint32_t> old;
        old.swap(slots_);
        size_t cap = old.empty() ? 8 : old.size() * 2;
        slots_.reserve(cap);
        for (size_t i = 0; i < cap; ++i) slots_.push_back(kEmpty);
        for (uint32_t p : old)
            if (p != kEmpty) place(p, key);
    }

    Vec<uint32_t> slots_;
    size_t count_ = 0;
};

}  // namespace qv
