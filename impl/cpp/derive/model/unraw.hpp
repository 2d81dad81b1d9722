// Identifiers and field members compared, ordered and displayed
// without a raw `r#` prefix, and compared in Unicode NFC.
#pragma once

#include <cstdint>

#include "tt/nfc.hpp"
#include "syntax/cursor.hpp"
#include "tt/str.hpp"
#include "tt/tt.hpp"

namespace qv {

// The words the parser refuses as plain identifiers.
bool is_reserved_word(Str word);

// An identifier that compares, orders and hashes by its bare text: without
// `r#` and normalized to NFC, as the compiler reads identifiers. It keeps the
// identifier as written, for output.
class IdentUnraw {
public:
    // Wraps `ident`, keeping its NFC beside it where that differs.
    explicit IdentUnraw(Ident ident) : ident_(std::move(ident)) {
        if (may_change_under_nfc(ident_.text)) store_nfc();
    }

    const Ident& ident() const { return ident_; }
    // The name that is compared, ordered and hashed: the text without `r#`,
    // in NFC as the compiler reads identifiers. IDEs pass identifiers as
    // written, and format strings are never normalized.
    Str bare() const { return nfc_.empty() ? Str(ident_.text) : Str(nfc_); }
    // The identifier to write as a local variable or field access: the text
    // as written without `r#`, or `r#name` at the call site for a keyword.
    Ident to_local() const;
    // The text without `r#`, as written.
    String to_string() const { return ident_.text; }

    friend bool operator==(const IdentUnraw& a, const IdentUnraw& b) { return a.bare() == b.bare(); }
    friend bool operator<(const IdentUnraw& a, const IdentUnraw& b) { return a.bare() < b.bare(); }
    // Compares the text as written, `r#` included.
    bool equals_written(Str s) const;

private:
    void store_nfc();

    Ident ident_;
    String nfc_;  // the NFC of the text where it differs, else empty
};

// Accepts any identifier, keywords included.
Result<IdentUnraw> parse_ident_unraw(Cursor& c);
void to_tokens(const IdentUnraw& v, TokenStream& out);

class MemberUnraw {
public:
    // Unnamed 0 at the call site, until a built member is assigned.
    MemberUnraw() : MemberUnraw(0, Span::call_site()) {}
    static MemberUnraw named(IdentUnraw ident) { return MemberUnraw(std::move(ident)); }
    static MemberUnraw unnamed(uint32_t index, Span span) { return MemberUnraw(index, span); }

    bool is_named() const { return named_; }
    const IdentUnraw& ident() const { return ident_; }  // Named only
    uint32_t index() const { return index_; }           // Unnamed only
    Span span() const { return named_ ? ident_.ident().span : span_; }
    String to_string() const { return named_ ? ident_.to_string() : decimal(index_); }
    // Named: equal to the text as written; Unnamed: never.
    bool equals_written(Str s) const { return named_ && ident_.equals_written(s); }

    friend bool operator==(const MemberUnraw& a, const MemberUnraw& b) {
        if (a.named_ != b.named_) return false;
        return a.named_ ? a.ident_ == b.ident_ : a.index_ == b.index_;
    }

private:
    explicit MemberUnraw(IdentUnraw ident) : named_(true), ident_(std::move(ident)) {}
    MemberUnraw(uint32_t index, Span span) : named_(false), ident_(Ident{}), index_(index), span_(span) {}

    bool named_;
    IdentUnraw ident_;
    uint32_t index_ = 0;
    Span span_;
};

// Named: the local identifier; Unnamed: an unsuffixed integer at the member's span.
void to_tokens(const MemberUnraw& v, TokenStream& out);

}  // namespace qv
