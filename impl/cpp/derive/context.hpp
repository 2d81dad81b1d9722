// What every step of one derive invocation reads: the parsed item and the host.
#pragma once

#include "syntax/error.hpp"
#include "syntax/tree.hpp"
#include "tt/host.hpp"

namespace qv {

struct Context {
    const syntax::DeriveInput& item;
    const Host& host;

    const TokenStream& ts() const { return item.ts(); }
    const syntax::Type& type(syntax::TypeId t) const { return item.type(t); }
    // The type inside the invisible groups around `t`, as a `$t:ty` fragment
    // arrives: what the user wrote.
    syntax::TypeId ungrouped(syntax::TypeId t) const {
        while (type(t).kind == syntax::TypeKind::Group) t = type(t).elem;
        return t;
    }
    // An error over the token range of a node.
    Error error_over(syntax::Range r, String text) const { return Error::over(ts(), r, std::move(text)); }
};

}  // namespace qv
