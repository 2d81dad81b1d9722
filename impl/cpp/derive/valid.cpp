#include "derive/ast.hpp"

namespace qv {

// Validation rules are added with the field roles; every model passes for now.
Status Input::validate(const Context& cx) const {
    if (strukt) return strukt->validate(cx);
    return enm->validate(cx);
}

Status Struct::validate(const Context&) const { return {}; }
Status Enum::validate(const Context&) const { return {}; }
Status Variant::validate(const Context&) const { return {}; }
Status Field::validate(const Context&) const { return {}; }

}  // namespace qv
