// Small containers for the engine. The engine is compiled on every clean build
// of a user's crate; these instantiate a fraction of the code the standard
// containers do at -O0, which is most of the engine's compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "tt/checks.hpp"
#include "tt/inline.hpp"

namespace qv {

// The most elements of `size` bytes a container holds: a 32-bit count of
// them, whose bytes fit size_t.
QV_INLINE constexpr size_t max_elements(size_t size) {
    return UINT32_MAX < SIZE_MAX / size ? UINT32_MAX : SIZE_MAX / size;
}
// Storage for `n` elements of `size` bytes; more than max_elements is an
// internal error. This and the next are out of line: a call in the code of
// each element type instead of the checks.
void* allocate_elements(size_t n, size_t size);
// The capacity for `more` elements after `have` in a buffer of `cap`, of
// `size` bytes each: doubling, at most max_elements; `have + more` past that
// is an internal error.
size_t grown_capacity(size_t cap, size_t have, size_t more, size_t size);

// A growable array: the subset of std::vector the engine uses. Sizes are 32
// bits; a size past that is an internal error. A copy that throws leaves the
// target as it was and no element or buffer behind.
template <class T>
class Vec {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    // The most elements a vector holds: its size is 32 bits, its bytes fit
    // size_t. A function, so that T may be incomplete where Vec<T> is named.
    static constexpr size_t max_size() { return max_elements(sizeof(T)); }

    Vec() = default;
    // Each copying constructor delegates, so that the destructor runs on
    // the elements made so far when a copy throws.
    Vec(std::initializer_list<T> items) : Vec() {
        reserve(items.size());
        for (const T& v : items) {
            new (data_ + size_) T(v);
            ++size_;
        }
    }
    Vec(const Vec& o) : Vec() {
        reserve(o.size_);
        for (uint32_t i = 0; i < o.size_; ++i) {
            new (data_ + i) T(o.data_[i]);
            ++size_;
        }
    }
    Vec(Vec&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
        o.data_ = nullptr;
        o.size_ = o.cap_ = 0;
    }
    Vec& operator=(const Vec& o) {
        if (this != &o) {
            Vec copy(o);
            swap(copy);
        }
        return *this;
    }
    Vec& operator=(Vec&& o) noexcept {
        Vec moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~Vec() {
        clear();
        ::operator delete(data_);
    }

    void swap(Vec& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(cap_, o.cap_);
    }

    QV_INLINE size_t size() const { return size_; }
    QV_INLINE bool empty() const { return size_ == 0; }
    QV_INLINE T* data() { return data_; }
    QV_INLINE const T* data() const { return data_; }
    QV_INLINE T& operator[](size_t i) { return data_[i]; }
    QV_INLINE const T& operator[](size_t i) const { return data_[i]; }
    QV_INLINE T* begin() { return data_; }
    QV_INLINE T* end() { return data_ + size_; }
    QV_INLINE const T* begin() const { return data_; }
    QV_INLINE const T* end() const { return data_ + size_; }
    // Bounds-checked access; out of range is an internal error.
    T& at(size_t i) {
        if (i >= size_) out_of_range();
        return data_[i];
    }
    const T& at(size_t i) const {
        if (i >= size_) out_of_range();
        return data_[i];
    }
    QV_INLINE T& front() { return data_[0]; }
    QV_INLINE const T& front() const { return data_[0]; }
    QV_INLINE T& back() { return data_[size_ - 1]; }
    QV_INLINE const T& back() const { return data_[size_ - 1]; }

    void reserve(size_t n) {
        if (n > cap_) grow(n);
    }
    // The size counts an element once it is made: a throwing copy adds none.
    void push_back(const T& v) {
        if (size_ == cap_) {
            T copy(v);  // `v` may live in this vector
            grow(grown_capacity(cap_, size_, 1, sizeof(T)));
            new (data_ + size_) T(std::move(copy));
        } else {
            new (data_ + size_) T(v);
        }
        ++size_;
    }
    void push_back(T&& v) {
        if (size_ == cap_) {
            T moved(std::move(v));
            grow(grown_capacity(cap_, size_, 1, sizeof(T)));
            new (data_ + size_) T(std::move(moved));
        } else {
            new (data_ + size_) T(std::move(v));
        }
        ++size_;
    }
    // push_back of a trivially copyable element with the room check inlined
    // and the growth out of line, for the token layer's per-token pushes.
    QV_INLINE void push_back_inline(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (size_ == cap_) {
            push_back(v);
            return;
        }
        __builtin_memcpy(static_cast<void*>(data_ + size_), &v, sizeof(T));
        ++size_;
    }
    // Made in place when there is room; otherwise made first, since the
    // arguments may refer to elements that the growth moves.
    template <class... A>
    T& emplace_back(A&&... args) {
        if (size_ == cap_) {
            push_back(T(std::forward<A>(args)...));
        } else {
            new (data_ + size_) T(std::forward<A>(args)...);
            ++size_;
        }
        return back();
    }
    void pop_back() {
        if (size_ == 0) out_of_range();
        data_[--size_].~T();
    }
    void clear() {
        if constexpr (std::is_trivially_destructible_v<T>) {
            size_ = 0;
        } else {
            while (size_) data_[--size_].~T();
        }
    }
    // Replaces the contents with `n` copies of `v`; for trivially copyable types.
    void fill(size_t n, T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (n > cap_) {  // the old elements go: a fresh buffer
            T* fresh = static_cast<T*>(allocate_elements(n, sizeof(T)));
            ::operator delete(data_);
            data_ = fresh;
            cap_ = static_cast<uint32_t>(n);
        }
        T* d = data_;
        // A value of one repeated byte (0, or all ones) fills as bytes.
        unsigned char bytes[sizeof(T)];
        __builtin_memcpy(bytes, &v, sizeof(T));
        size_t k = 1;
        while (k < sizeof(T) && bytes[k] == bytes[0]) ++k;
        if (k == sizeof(T)) {
            if (n) __builtin_memset(static_cast<void*>(d), bytes[0], n * sizeof(T));
        } else {
            for (size_t i = 0; i < n; ++i) d[i] = v;
        }
        size_ = static_cast<uint32_t>(n);
    }
    // Appends `n` elements copied bytewise; for trivially copyable types.
    // Inlined but for the growth: the token layer appends every token's text.
    QV_INLINE void append(const T* first, size_t n) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (n > cap_ - size_) {
            append_growing(first, n);
            return;
        }
        if (n != 0) __builtin_memcpy(static_cast<void*>(data_ + size_), first, n * sizeof(T));
        size_ += static_cast<uint32_t>(n);
    }
    // The range may be of this vector: the new contents are made apart.
    template <class It>
    void assign(It first, It last) {
        Vec made;
        for (; first != last; ++first) made.push_back(*first);
        swap(made);
    }

private:
    void append_growing(const T* first, size_t n) {
        // `first` may point into this vector: the old buffer goes last.
        size_t want = grown_capacity(cap_, size_, n, sizeof(T));
        T* d = static_cast<T*>(allocate_elements(want, sizeof(T)));
        if (size_) __builtin_memcpy(static_cast<void*>(d), data_, size_ * sizeof(T));
        __builtin_memcpy(static_cast<void*>(d + size_), first, n * sizeof(T));
        ::operator delete(data_);
        data_ = d;
        cap_ = static_cast<uint32_t>(want);
        size_ += static_cast<uint32_t>(n);
    }
    void grow(size_t n) {
        T* d = static_cast<T*>(allocate_elements(n, sizeof(T)));
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (size_) __builtin_memcpy(static_cast<void*>(d), data_, size_ * sizeof(T));
        } else {
            // A throwing move would lose elements between the two buffers.
            static_assert(std::is_nothrow_move_constructible_v<T>);
            for (uint32_t i = 0; i < size_; ++i) {
                new (d + i) T(std::move(data_[i]));
                data_[i].~T();
            }
        }
        ::operator delete(data_);
        data_ = d;
        cap_ = static_cast<uint32_t>(n);
    }

    T* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t cap_ = 0;
};

// Inserts `v` keeping `set` sorted by `<`; false when an equal element is
// already there. For the engine's small sets a sorted array is enough.
template <class T>
bool insert_sorted(Vec<T>& set, T v) {
    size_t i = 0;
    while (i < set.size() && set[i] < v) ++i;
    if (i < set.size() && !(v < set[i])) return false;
    set.push_back(std::move(v));
    for (size_t k = set.size() - 1; k > i; --k) std::swap(set[k], set[k - 1]);
    return true;
}

// The position of the first of `items[0, n)` for which `before` is false,
// the items ordered so that it holds for a prefix of them: the binary search
// of a sorted table.
template <class T, class Before>
size_t partition_point(const T* items, size_t n, const Before& before) {
    size_t lo = 0, hi = n;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (before(items[mid])) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}
template <class T, size_t N, class Before>
size_t partition_point(const T (&items)[N], const Before& before) {
    return partition_point(+items, N, before);
}

// The entry of a table of sorted, disjoint, inclusive ranges (entries with
// `lo` and `hi`) that holds `c`; nullptr when none does.
template <class Range, size_t N>
const Range* find_range(const Range (&table)[N], uint32_t c) {
    size_t i = partition_point(table, [c](const Range& r) { return r.hi < c; });
    return i < N && table[i].lo <= c ? &table[i] : nullptr;
}

template <class T, class U>
bool contains(const Vec<T>& items, const U& x) {
    for (const T& e : items)
        if (e == x) return true;
    return false;
}

template <class T>
bool operator==(const Vec<T>& a, const Vec<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

template <class T>
class Opt;

template <class T>
inline constexpr bool is_opt = false;
template <class T>
inline constexpr bool is_opt<Opt<T>> = true;

struct NullOpt {
    explicit constexpr NullOpt(int) {}
};
inline constexpr NullOpt nullopt{0};

// An optional value: the subset of std::optional the engine uses.
template <class T>
class Opt {
public:
    Opt() {}
    Opt(NullOpt) {}                                         // NOLINT: implicit like nullopt
    Opt(const T& v) : has_(true) { new (&v_) T(v); }        // NOLINT
    Opt(T&& v) : has_(true) { new (&v_) T(std::move(v)); }  // NOLINT
    // From a value T can be made of; never from another Opt, which would
    // otherwise go through T's own conversion (`Opt<bool>` from an empty
    // `Opt<int>` would come out engaged).
    template <class U>
    requires(std::is_constructible_v<T, U&&> && !is_opt<std::remove_cvref_t<U>> &&
             !std::is_same_v<std::remove_cvref_t<U>, NullOpt>) explicit(!std::is_convertible_v<U&&, T>) Opt(U&& v)
        : has_(true) {
        new (&v_) T(std::forward<U>(v));
    }
    Opt(const Opt& o) : has_(o.has_) {
        if (has_) new (&v_) T(o.v_);
    }
    Opt(Opt&& o) noexcept : has_(o.has_) {
        if (has_) new (&v_) T(std::move(o.v_));
    }
    // `o` may live inside the value this holds: it is copied or moved out
    // before that value goes.
    Opt& operator=(const Opt& o) {
        if (this != &o) {
            Opt copy(o);
            *this = static_cast<Opt&&>(copy);
        }
        return *this;
    }
    Opt& operator=(Opt&& o) noexcept {
        if (this != &o) {
            Opt moved(static_cast<Opt&&>(o));
            reset();
            if (moved.has_) put(std::move(moved.v_));
        }
        return *this;
    }
    Opt& operator=(NullOpt) {
        reset();
        return *this;
    }
    ~Opt() { reset(); }

    QV_INLINE bool has_value() const { return has_; }
    QV_INLINE explicit operator bool() const { return has_; }
    QV_INLINE T& operator*() & { return v_; }
    QV_INLINE const T& operator*() const& { return v_; }
    T&& operator*() && { return std::move(v_); }
    QV_INLINE T* operator->() { return &v_; }
    QV_INLINE const T* operator->() const { return &v_; }
    QV_INLINE T& value() & { return v_; }
    QV_INLINE const T& value() const& { return v_; }
    T&& value() && { return std::move(v_); }

    // The arguments must not live inside the value this holds, which goes
    // first; assign an Opt made of them instead.
    template <class... A>
    T& emplace(A&&... args) {
        reset();
        new (&v_) T(std::forward<A>(args)...);
        has_ = true;
        return v_;
    }
    void reset() {
        if (has_) v_.~T();
        has_ = false;
    }

private:
    void put(T&& v) noexcept {
        new (&v_) T(std::move(v));
        has_ = true;
    }

    union {
        T v_;
    };
    bool has_ = false;
};

template <class T>
bool operator==(const Opt<T>& a, const Opt<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || *a == *b;
}

template <class T, class U>
bool operator==(const Opt<T>& a, const U& b) {
    return a.has_value() && *a == b;
}

template <class T>
bool operator==(const Opt<T>& a, NullOpt) {
    return !a.has_value();
}

}  // namespace qv
