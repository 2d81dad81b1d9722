// The item's type parameters, which say whether a field's type is generic.
#pragma once

#include "derive/context.hpp"
#include "tt/base.hpp"
#include "tt/str.hpp"

namespace qv {

class ParamsInScope {
public:
    ParamsInScope(const Context& cx, const syntax::Generics& generics);
    // Whether the type mentions one of the item's type parameters.
    bool intersects(const Context& cx, syntax::TypeId ty) const;
    bool contains(Str name) const;

private:
    Vec<String> type_param_names_;  // few: looked up linearly
};

}  // namespace qv
