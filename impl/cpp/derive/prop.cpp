#include "derive/ast.hpp"

namespace qv {

// Field roles are searched by attribute, name and type once attributes are read.
const Field* Struct::from_field() const { return nullptr; }
const Field* Struct::source_field() const { return nullptr; }
const Field* Struct::backtrace_field(const Context&) const { return nullptr; }
const Field* Struct::distinct_backtrace_field(const Context&) const { return nullptr; }
const Field* Variant::from_field() const { return nullptr; }
const Field* Variant::source_field() const { return nullptr; }
const Field* Variant::backtrace_field(const Context&) const { return nullptr; }
const Field* Variant::distinct_backtrace_field(const Context&) const { return nullptr; }
bool Field::is_backtrace(const Context&) const { return false; }
Span Field::source_span() const { return member.span(); }
bool Enum::has_source() const { return false; }
bool Enum::has_backtrace(const Context&) const { return false; }

}  // namespace qv
