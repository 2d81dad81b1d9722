// Type-parameter scope and inferred where-clause bounds.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "derive/attr.hpp"
#include "derive/context.hpp"

namespace qv {

class ParamsInScope {
public:
    ParamsInScope(const Context& cx, const syntax::Generics& generics);
    // Whether the type mentions one of the item's type parameters.
    bool intersects(const Context& cx, uint32_t ty) const;
    bool contains(std::string_view name) const;

private:
    std::vector<std::string> type_param_names_;  // sorted, unique
};

void crawl(const Context& cx, const ParamsInScope& scope, uint32_t ty, bool& found);

class InferredBounds {
public:
    InferredBounds() = default;
    void insert(const TokenStream& ty, const TokenStream& bound);
    void insert(const TokenStream& ty, Trait bound) { insert(ty, render(bound)); }
    // The item's where clause followed by the collected predicates; nothing
    // when there is no predicate at all.
    TokenStream augment_where_clause(const Context& cx, const syntax::Generics& generics) const;

private:
    struct Entry {
        std::vector<std::string> bound_texts;
        std::vector<TokenStream> bounds;
    };
    std::map<std::string, Entry> bounds_by_type_;
    std::vector<TokenStream> type_order_;
};

}  // namespace qv
