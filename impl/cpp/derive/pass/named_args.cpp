#include "derive/pass/named_args.hpp"

#include <utility>

#include "derive/pass/scan_expr.hpp"

namespace qv {

namespace named_args_detail {
namespace {

// `=` that does not begin `==`.
bool peek_assign(const Cursor& c) { return c.peek_punct('=') && !c.peek_op("=="); }

// An identifier (keywords included) followed by such an `=`.
bool peek_named_arg(const Cursor& c) {
    if (!c.peek_ident()) return false;
    Cursor t = c;
    t.take_ident();
    return peek_assign(t);
}

void consume_all(Cursor& c) {
    while (!c.eof())
        if (!c.take_tree().valid()) break;
}

// Sorts names with a stable merge sort and keeps the first of equal ones:
// an argument list can be long, so no insertion one at a time.
void sort_unique(Vec<IdentUnraw>& names) {
    const size_t n = names.size();
    for (size_t width = 1; width < n; width *= 2) {
        Vec<IdentUnraw> merged;
        merged.reserve(n);
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid;
            while (i < mid && j < hi) merged.push_back(std::move(names[j] < names[i] ? names[j++] : names[i++]));
            while (i < mid) merged.push_back(std::move(names[i++]));
            while (j < hi) merged.push_back(std::move(names[j++]));
        }
        names = std::move(merged);
    }
    Vec<IdentUnraw> unique;
    unique.reserve(n);
    for (IdentUnraw& name : names)
        if (unique.empty() || unique.back() < name) unique.push_back(std::move(name));
    names = std::move(unique);
}

// The token trees from `begin` up to `end`, two positions in one stream.
TokenStream between(const Cursor& begin, const Cursor& end) {
    const TokenStream& ts = begin.stream();
    TokenStream out;
    size_t i = begin.raw_pos();
    size_t e = end.raw_pos();
    while (i < e) {
        const Token& t = ts[i];
        if (t.kind == Kind::Close) {  // leaving an invisible group
            ++i;
            continue;
        }
        size_t next = ts.next(i);
        if (e < next) {  // the end lies inside this tree
            if (t.is_open(Delim::None)) {
                ++i;
                continue;
            }
            if (out.empty()) out.append_range(ts, token_range(i, next));
            break;
        }
        out.append_range(ts, token_range(i, next));
        i = next;
    }
    return out;
}

// One argument at a time, stepping over each value as an expression.
Result<FmtArguments> try_explicit_named_args(Cursor& input) {
    FmtArguments args;
    args.positional_count = 0;
    while (!input.eof()) {
        if (!input.eat_punct(',')) return input.error("expected `,`");
        if (input.eof()) break;  // a trailing comma
        const Cursor start = input;
        const bool named = peek_named_arg(input);
        if (named) {
            QV_TRY_ASSIGN(IdentUnraw name, parse_ident_unraw(input));
            input.eat_punct('=');
            args.explicit_names.push_back(std::move(name));
        }
        QV_TRY(scan_expr(input));
        if (!named && !args.first_positional) args.first_positional = between(start, input);
        if (!named) ++*args.positional_count;
    }
    sort_unique(args.explicit_names);
    return args;
}

// `, name =` sequences at the top level, every other token tree skipped.
Result<FmtArguments> fallback_explicit_named_args(Cursor& input) {
    FmtArguments args;
    while (!input.eof()) {
        Cursor t = input;
        if (t.eat_punct(',') && peek_named_arg(t)) {
            QV_TRY_ASSIGN(IdentUnraw name, parse_ident_unraw(t));
            t.eat_punct('=');
            args.explicit_names.push_back(std::move(name));
            input = t;
            continue;
        }
        if (!input.take_tree().valid()) break;
    }
    sort_unique(args.explicit_names);
    return args;
}

}  // namespace
}  // namespace named_args_detail

FmtArguments explicit_named_args(Cursor& input) {
    Cursor exact = input;
    if (Result<FmtArguments> r = named_args_detail::try_explicit_named_args(exact)) {
        input = exact;
        return std::move(r).value();
    }
    Cursor tokens = input;
    if (Result<FmtArguments> r = named_args_detail::fallback_explicit_named_args(tokens)) {
        input = tokens;
        return std::move(r).value();
    }
    named_args_detail::consume_all(input);
    return {};
}

}  // namespace qv
