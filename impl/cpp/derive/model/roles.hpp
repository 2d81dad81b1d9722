// The roles fields play: which field of a list is the from, the source and
// the backtrace field (the first one that is, or nothing), and which
// implementations an enum gets.
#pragma once

#include "derive/context.hpp"
#include "derive/model/model.hpp"

namespace qv {

// The first `#[from]` field.
const Field* from_field(const FieldList& list);
// The first `#[source]` field.
const Field* marked_source_field(const FieldList& list);
// The first `#[from]` or `#[source]` field.
const Field* attributed_source_field(const FieldList& list);
// The first `#[from]` or `#[source]` field, else the first field named `source`.
const Field* source_field(const FieldList& list);
// The first `#[backtrace]` field.
const Field* marked_backtrace_field(const FieldList& list);
// The first field of a backtrace type.
const Field* backtrace_typed_field(const Context& cx, const FieldList& list);
// The first `#[backtrace]` field, else the first field of a backtrace type.
const Field* backtrace_field(const Context& cx, const FieldList& list);
// The backtrace field unless it is the from field itself.
const Field* distinct_backtrace_field(const Context& cx, const FieldList& list);
// The `#[backtrace]` field unless it is the source, which is only forwarded
// to: generated code asserts that its type holds a backtrace.
const Field* asserted_backtrace_field(const Context& cx, const FieldList& list);

// Where a source field reports: its `#[source]`, else its `#[from]`, else
// its member.
Span source_span(const Field& field);

// Which implementations an enum gets.
bool has_display(const Enum& e);
bool has_source(const Enum& e);
bool has_backtrace(const Context& cx, const Enum& e);

}  // namespace qv
