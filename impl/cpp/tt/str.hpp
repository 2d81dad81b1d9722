// Text for the engine: `Str`, a view of chars, and `String`, an owned,
// growable text. They stand in for the standard string types, whose header
// and instantiations cost more compile time than any other part of the
// engine's build, and whose layered accessors are calls each at -O0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "tt/checks.hpp"
#include "tt/inline.hpp"

namespace qv {

class String;

// A view of `size()` chars at `data()`, which it does not own.
class Str {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    constexpr Str() = default;
    QV_INLINE constexpr Str(const char* p, size_t n) : p_(p), n_(n) {}
    QV_INLINE constexpr Str(const char* s) : p_(s), n_(__builtin_strlen(s)) {}  // NOLINT: implicit like string_view
    // From any contiguous text with data() and size(): String and, in tests
    // and tools, the standard string types.
    template <class S>
    requires(!std::is_same_v<S, Str> && !std::is_pointer_v<S> && !std::is_array_v<S> &&
             requires(const S& s) {
                 static_cast<const char*>(s.data());
                 static_cast<size_t>(s.size());
             }) constexpr Str(const S& s)  // NOLINT: implicit
        : p_(s.data()), n_(s.size()) {}

    // To the standard string types, for tests and tools.
    template <class S>
    requires(!std::is_same_v<S, Str> && !std::is_same_v<S, String> && std::is_constructible_v<S, const char*, size_t> &&
             requires(const S& s) {
                 s.data();
                 s.size();
             }) constexpr
    operator S() const {  // NOLINT: implicit
        return S(p_, n_);
    }

    QV_INLINE constexpr const char* data() const { return p_; }
    QV_INLINE constexpr size_t size() const { return n_; }
    QV_INLINE constexpr bool empty() const { return n_ == 0; }
    QV_INLINE constexpr char operator[](size_t i) const { return p_[i]; }
    QV_INLINE constexpr char front() const { return p_[0]; }
    QV_INLINE constexpr char back() const { return p_[n_ - 1]; }
    QV_INLINE constexpr const char* begin() const { return p_; }
    QV_INLINE constexpr const char* end() const { return p_ + n_; }

    // The chars [pos, pos + n), cut to the end; `pos` past the end gives
    // an empty view.
    constexpr Str substr(size_t pos, size_t n = npos) const {
        if (pos > n_) pos = n_;
        if (n > n_ - pos) n = n_ - pos;
        return Str(p_ + pos, n);
    }
    constexpr void remove_prefix(size_t n) {
        p_ += n;
        n_ -= n;
    }
    constexpr void remove_suffix(size_t n) { n_ -= n; }

    constexpr bool starts_with(Str s) const { return n_ >= s.n_ && same(p_, s.p_, s.n_); }
    constexpr bool starts_with(char c) const { return n_ != 0 && p_[0] == c; }
    constexpr bool ends_with(Str s) const { return n_ >= s.n_ && same(p_ + n_ - s.n_, s.p_, s.n_); }
    constexpr bool ends_with(char c) const { return n_ != 0 && p_[n_ - 1] == c; }

    constexpr size_t find(char c, size_t pos = 0) const {
        for (size_t i = pos; i < n_; ++i)
            if (p_[i] == c) return i;
        return npos;
    }
    constexpr size_t find(Str s, size_t pos = 0) const {
        if (pos > n_ || s.n_ > n_ - pos) return npos;
        for (size_t i = pos; i <= n_ - s.n_; ++i)
            if (same(p_ + i, s.p_, s.n_)) return i;
        return npos;
    }
    constexpr size_t find_first_not_of(char c, size_t pos = 0) const {
        for (size_t i = pos; i < n_; ++i)
            if (p_[i] != c) return i;
        return npos;
    }

    QV_INLINE static constexpr bool same(const char* a, const char* b, size_t n) {
        return n == 0 || __builtin_memcmp(a, b, n) == 0;
    }

private:
    const char* p_ = nullptr;
    size_t n_ = 0;
};

// Comparisons are free functions, not hidden friends, so that they serve
// String and the standard string types through their conversions to Str.
QV_INLINE constexpr bool operator==(Str a, Str b) {
    return a.size() == b.size() && Str::same(a.data(), b.data(), a.size());
}
// Bytewise, as unsigned chars, then by length.
constexpr bool operator<(Str a, Str b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}

// An owned text, always followed by a NUL; short texts live in the object.
// Sizes are 32 bits; a size past that is an internal error.
class String {
public:
    static constexpr size_t npos = Str::npos;
    // The longest text: its size and the NUL after it fit 32 bits.
    static constexpr size_t kMaxSize = UINT32_MAX - 1;

    String() { local_[0] = '\0'; }
    String(Str s) : String() { append(s); }               // NOLINT: implicit like std::string
    String(const char* s) : String() { append(Str(s)); }  // NOLINT
    String(const char* p, size_t n) : String() { append(Str(p, n)); }
    String(size_t n, char c) : String() { append(n, c); }
    String(const String& o) : String() { append(o.view()); }
    String(String&& o) noexcept { take(o); }
    String& operator=(const String& o) {
        if (this != &o) assign(o.view());
        return *this;
    }
    String& operator=(String&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    String& operator=(Str s) { return assign(s); }
    String& operator=(const char* s) { return assign(Str(s)); }
    ~String() { release(); }

    // To the standard string types, for tests and tools.
    template <class S>
    requires(!std::is_same_v<S, Str> && !std::is_same_v<S, String> && std::is_constructible_v<S, const char*, size_t> &&
             requires(const S& s) {
                 s.data();
                 s.size();
             })
    operator S() const {  // NOLINT: implicit
        return S(p_, n_);
    }

    QV_INLINE Str view() const { return Str(p_, n_); }
    QV_INLINE const char* data() const { return p_; }
    QV_INLINE char* data() { return p_; }
    const char* c_str() const { return p_; }
    QV_INLINE size_t size() const { return n_; }
    QV_INLINE bool empty() const { return n_ == 0; }
    QV_INLINE char& operator[](size_t i) { return p_[i]; }
    QV_INLINE char operator[](size_t i) const { return p_[i]; }
    char front() const { return p_[0]; }
    char back() const { return p_[n_ - 1]; }
    const char* begin() const { return p_; }
    const char* end() const { return p_ + n_; }
    Str substr(size_t pos, size_t n = npos) const { return view().substr(pos, n); }
    size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
    size_t find(Str s, size_t pos = 0) const { return view().find(s, pos); }
    bool starts_with(Str s) const { return view().starts_with(s); }
    bool ends_with(Str s) const { return view().ends_with(s); }

    void reserve(size_t n) {
        if (n > cap_) grow(n);
    }
    void clear() { set_size(0); }
    // Sets the size to `n`; new chars are NUL.
    void resize(size_t n) {
        reserve(n);
        if (n > n_) __builtin_memset(p_ + n_, 0, n - n_);
        set_size(n);
    }
    // Sets the size to `n` and leaves new chars unwritten: the caller writes
    // them before anything reads them.
    void resize_for_overwrite(size_t n) {
        reserve(n);
        set_size(n);
    }
    void push_back(char c) {
        if (n_ == cap_) grow(next_cap(n_ + 1));
        p_[n_] = c;
        set_size(n_ + 1);
    }
    void pop_back() {
        if (n_ == 0) out_of_range();
        set_size(n_ - 1);
    }
    String& append(Str s);
    String& append(size_t n, char c) {
        if (n > kMaxSize - n_) too_large();
        reserve(n_ + n);
        __builtin_memset(p_ + n_, c, n);
        set_size(n_ + n);
        return *this;
    }
    String& assign(Str s) {
        if (s.data() >= p_ && s.data() <= p_ + n_) {  // a view of this text
            String copy(s);
            return *this = static_cast<String&&>(copy);
        }
        clear();
        return append(s);
    }
    String& assign(size_t n, char c) {
        clear();
        return append(n, c);
    }
    String& operator+=(Str s) { return append(s); }
    String& operator+=(const char* s) { return append(Str(s)); }
    String& operator+=(char c) {
        push_back(c);
        return *this;
    }

    friend String operator+(String a, Str b) { return static_cast<String&&>(a.append(b)); }
    friend String operator+(String a, const char* b) { return static_cast<String&&>(a.append(Str(b))); }
    friend String operator+(String a, char b) {
        a.push_back(b);
        return a;
    }

private:
    static constexpr size_t kLocal = 15;

    QV_INLINE bool local() const { return p_ == local_; }
    size_t next_cap(size_t want) const {
        size_t twice = cap_ < kMaxSize / 2 ? 2 * size_t(cap_) : kMaxSize;
        return want > twice ? want : twice;
    }
    QV_INLINE void set_size(size_t n) {
        n_ = static_cast<uint32_t>(n);
        p_[n_] = '\0';
    }
    void grow(size_t n);
    void release();
    void take(String& o) {
        if (o.local()) {
            __builtin_memcpy(local_, o.local_, o.n_ + 1);
            p_ = local_;
        } else {
            p_ = o.p_;
            o.p_ = o.local_;
        }
        n_ = o.n_;
        cap_ = o.cap_;
        o.n_ = 0;
        o.cap_ = kLocal;
        o.local_[0] = '\0';
    }

    char* p_ = local_;
    uint32_t n_ = 0;
    uint32_t cap_ = kLocal;
    char local_[kLocal + 1];  // NUL-terminated from the constructors on
};

// The decimal digits of `v`.
String decimal(uint64_t v);

// The character of the well-formed UTF-8 sequence at `s[i]` into `c` and its
// length into `len`; false when none starts there (a stray or cut-off byte,
// an overlong form, a surrogate, a value past U+10FFFF).
bool utf8_at(Str s, size_t i, uint32_t& c, size_t& len);
// The code point at the start of `s` and its length in bytes, as utf8_at
// reads it; where no well-formed sequence starts, one byte of U+FFFD, which
// is no identifier character; {0, 0} for empty text.
struct CodePoint {
    char32_t value;
    size_t length;
};
CodePoint first_code_point(Str s);
// Appends the character `c` in UTF-8.
void append_utf8(String& out, uint32_t c);

}  // namespace qv
