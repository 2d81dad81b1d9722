#include "derive/pass/scan_expr.hpp"

#include <cstdint>

#include "derive/model/unraw.hpp"
#include "syntax/parse.hpp"
#include "tt/fail.hpp"
#include "tt/str.hpp"

namespace qv {

namespace scan_expr_detail {
namespace {

// The test of a row.
enum class RowTest : uint8_t {
    MatchWord,        // an identifier written exactly as the operand (never raw)
    MatchSymbol,      // puncts spelling the operand, all but the last joint
    SkipAnyToken,     // any token tree
    SkipBinaryOp,     // a binary or compound-assignment operator
    SkipBraceGroup,   // a `{...}` group
    SkipAnyGroup,     // a `(...)`, `[...]` or `{...}` group
    SkipIdent,        // an identifier that is not a reserved word
    SkipLifetime,     // `'a`
    SkipLiteral,      // a literal, `true`, `false`, or `-` and a number
    SkipNestedBrace,  // a `{...}` group while a condition awaits its body
    ParsePath,        // a path in expression position; failure ends the scan
    ParseTurbofish,   // `::<...>` if present; failure ends the scan
    ParseType,        // a type without `+`; failure ends the scan
    PeekExprStart,    // a token that can begin an expression, not consumed
    Always,
    AtEnd,  // the end of the input or a `,`
};

// What a matching row does.
enum class Action : uint8_t {
    Goto,         // to the row's target table
    EnterNested,  // depth + 1, to INIT
    LeaveNested,  // depth - 1, to POSTFIX
    Accept,       // done; fails while a condition awaits its body
};

// clang-format off
enum class State : uint8_t {
    Init, Postfix, Path, Dot, Method, Range, LabelColon, AttrGroup, CastType, Reference, Raw, IfThen, IfElse,
    Block, BreakLabel, BreakValue, Continue, Return, For, Pattern, Closure, ClosureArgs, ClosureRet, RetType,
    Async, Const,
};
// clang-format on

struct Row {
    RowTest test;
    Str operand;
    Action action;
    State target;
};

constexpr Row on(RowTest in, State to) { return {in, {}, Action::Goto, to}; }
constexpr Row on(RowTest in, Action a) { return {in, {}, a, State::Init}; }
constexpr Row word(Str w, State to) { return {RowTest::MatchWord, w, Action::Goto, to}; }
constexpr Row word(Str w, Action a) { return {RowTest::MatchWord, w, a, State::Init}; }
constexpr Row symbol(Str s, State to) { return {RowTest::MatchSymbol, s, Action::Goto, to}; }

// clang-format off
// The start of an operand.
constexpr Row INIT[] = {
    on(RowTest::SkipAnyGroup, State::Postfix),
    word("async", State::Async),
    word("break", State::BreakLabel),
    word("const", State::Const),
    word("continue", State::Continue),
    word("for", State::For),
    word("if", Action::EnterNested),
    word("let", State::Pattern),
    word("loop", State::Block),
    word("match", Action::EnterNested),
    word("move", State::Closure),
    word("return", State::Return),
    word("static", State::Closure),
    word("unsafe", State::Block),
    word("while", Action::EnterNested),
    word("yield", State::Return),
    word("_", State::Postfix),
    symbol("!", State::Init),
    symbol("#", State::AttrGroup),
    symbol("&", State::Reference),
    symbol("*", State::Init),
    symbol("-", State::Init),
    symbol("..=", State::Init),
    symbol("..", State::Range),
    symbol("|", State::ClosureArgs),
    on(RowTest::SkipLifetime, State::LabelColon),
    on(RowTest::SkipLiteral, State::Postfix),
    on(RowTest::ParsePath, State::Path),
};

// After a complete operand.
constexpr Row POSTFIX[] = {
    word("as", State::CastType),
    symbol("..=", State::Init),
    symbol("..", State::Range),
    symbol(".", State::Dot),
    symbol("?", State::Postfix),
    on(RowTest::SkipBinaryOp, State::Init),
    symbol("=", State::Init),
    on(RowTest::SkipNestedBrace, State::IfThen),
    on(RowTest::SkipAnyGroup, State::Postfix),
    on(RowTest::AtEnd, Action::Accept),
};

// After a path operand.
constexpr Row PATH[] = {
    symbol("!=", State::Init),
    symbol("!", State::Init),
    on(RowTest::SkipNestedBrace, State::IfThen),
    on(RowTest::Always, State::Postfix),
};

// After `.` that follows an operand.
constexpr Row DOT[] = {
    word("await", State::Postfix),
    on(RowTest::SkipIdent, State::Method),
    on(RowTest::SkipLiteral, State::Postfix),
};

// After a field or method name.
constexpr Row METHOD[] = {
    on(RowTest::ParseTurbofish, State::Postfix),
};

// After `..`.
constexpr Row RANGE[] = {
    symbol("..=", State::Init),
    symbol("..", State::Range),
    symbol(".", State::Dot),
    on(RowTest::SkipNestedBrace, State::IfThen),
    on(RowTest::AtEnd, Action::Accept),
    on(RowTest::Always, State::Init),
};

// After a lifetime at the start of an operand: a labelled loop or block.
constexpr Row LABEL_COLON[] = {
    symbol(":", State::Init),
};

// After `#` at the start of an operand: an attribute on the expression.
constexpr Row ATTR_GROUP[] = {
    on(RowTest::SkipAnyGroup, State::Init),
};

// After `as`.
constexpr Row CAST_TYPE[] = {
    on(RowTest::ParseType, State::Postfix),
};

// After a prefix `&`.
constexpr Row REFERENCE[] = {
    word("mut", State::Init),
    word("raw", State::Raw),
    on(RowTest::Always, State::Init),
};

// After `&raw`; without `const` or `mut`, `raw` was a variable, already taken.
constexpr Row RAW[] = {
    word("const", State::Init),
    word("mut", State::Init),
    on(RowTest::Always, State::Postfix),
};

// After the body brace of a condition.
constexpr Row IF_THEN[] = {
    word("else", State::IfElse),
    on(RowTest::Always, Action::LeaveNested),
};

// After `else`.
constexpr Row IF_ELSE[] = {
    word("if", State::Init),
    on(RowTest::SkipBraceGroup, Action::LeaveNested),
};

// A required block: after `loop`, `unsafe`, or a closure's return type.
constexpr Row BLOCK[] = {
    on(RowTest::SkipBraceGroup, State::Postfix),
};

// After `break`.
constexpr Row BREAK_LABEL[] = {
    on(RowTest::SkipLifetime, State::BreakValue),
    on(RowTest::Always, State::BreakValue),
};

// After `break` and its optional label.
constexpr Row BREAK_VALUE[] = {
    on(RowTest::SkipNestedBrace, State::IfThen),
    on(RowTest::PeekExprStart, State::Init),
    on(RowTest::Always, State::Postfix),
};

// After `continue`.
constexpr Row CONTINUE[] = {
    on(RowTest::SkipLifetime, State::Postfix),
    on(RowTest::Always, State::Postfix),
};

// After `return` or `yield`.
constexpr Row RETURN[] = {
    on(RowTest::PeekExprStart, State::Init),
    on(RowTest::Always, State::Postfix),
};

// After `for`.
constexpr Row FOR[] = {
    symbol("<", State::Closure),
    on(RowTest::Always, State::Pattern),
};

// Inside a pattern, after `let` or `for`.
constexpr Row PATTERN[] = {
    on(RowTest::SkipAnyGroup, State::Pattern),
    word("box", State::Pattern),
    word("in", Action::EnterNested),
    word("mut", State::Pattern),
    word("ref", State::Pattern),
    word("_", State::Pattern),
    symbol("!", State::Pattern),
    symbol("&", State::Pattern),
    symbol("..=", State::Pattern),
    symbol("..", State::Pattern),
    symbol("=", State::Init),
    symbol("@", State::Pattern),
    symbol("|", State::Pattern),
    on(RowTest::SkipLiteral, State::Pattern),
    on(RowTest::ParsePath, State::Pattern),
};

// Closure qualifiers and a `for<...>` binder.
constexpr Row CLOSURE[] = {
    word("async", State::Closure),
    word("move", State::Closure),
    symbol(",", State::Closure),
    symbol(">", State::Closure),
    symbol("|", State::ClosureArgs),
    on(RowTest::SkipLifetime, State::Closure),
};

// Inside a closure's parameter list.
constexpr Row CLOSURE_ARGS[] = {
    symbol("|", State::ClosureRet),
    on(RowTest::SkipAnyToken, State::ClosureArgs),
};

// After a closure's parameter list.
constexpr Row CLOSURE_RET[] = {
    symbol("->", State::RetType),
    on(RowTest::Always, State::Init),
};

// After `->` of a closure.
constexpr Row RET_TYPE[] = {
    on(RowTest::ParseType, State::Block),
};

// After `async`.
constexpr Row ASYNC[] = {
    word("move", State::Async),
    symbol("|", State::ClosureArgs),
    on(RowTest::SkipBraceGroup, State::Postfix),
};

// After `const`.
constexpr Row CONST[] = {
    symbol("|", State::ClosureArgs),
    on(RowTest::SkipBraceGroup, State::Postfix),
};
// clang-format on

// The rows of one state's table.
struct Rows {
    const Row* b = nullptr;
    const Row* e = nullptr;
    constexpr Rows() = default;
    template <size_t N>
    constexpr Rows(const Row (&table)[N]) : b(table), e(table + N) {}  // NOLINT: implicit from a table
    constexpr const Row* begin() const { return b; }
    constexpr const Row* end() const { return e; }
};

constexpr Rows rows(State s) {
    switch (s) {
        case State::Init: return INIT;
        case State::Postfix: return POSTFIX;
        case State::Path: return PATH;
        case State::Dot: return DOT;
        case State::Method: return METHOD;
        case State::Range: return RANGE;
        case State::LabelColon: return LABEL_COLON;
        case State::AttrGroup: return ATTR_GROUP;
        case State::CastType: return CAST_TYPE;
        case State::Reference: return REFERENCE;
        case State::Raw: return RAW;
        case State::IfThen: return IF_THEN;
        case State::IfElse: return IF_ELSE;
        case State::Block: return BLOCK;
        case State::BreakLabel: return BREAK_LABEL;
        case State::BreakValue: return BREAK_VALUE;
        case State::Continue: return CONTINUE;
        case State::Return: return RETURN;
        case State::For: return FOR;
        case State::Pattern: return PATTERN;
        case State::Closure: return CLOSURE;
        case State::ClosureArgs: return CLOSURE_ARGS;
        case State::ClosureRet: return CLOSURE_RET;
        case State::RetType: return RET_TYPE;
        case State::Async: return ASYNC;
        case State::Const: return CONST;
    }
    return {};
}

// Longer operators before their prefixes.
// clang-format off
constexpr Str BINARY_OPS[] = {
    "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>=", "&&", "||", "<<", ">>",
    "==", "<=", "!=", ">=", "+",  "-",  "*",  "/",  "%",  "^",   "&",   "|",  "<",  ">",
};
// clang-format on

bool take_delimited(Cursor& c, Delim d) {
    Cursor inner = c;
    return c.take_group(d, inner);
}

bool take_any_group(Cursor& c) {
    return take_delimited(c, Delim::Paren) || take_delimited(c, Delim::Bracket) || take_delimited(c, Delim::Brace);
}

// One token tree; invisible groups are stepped into, as everywhere else.
bool take_any_token(Cursor& c) {
    const Token* t = c.peek();
    if (!t) return false;
    switch (t->kind) {
        case Kind::Open: return take_delimited(c, t->delim());
        case Kind::Ident: return c.take_ident().valid();
        case Kind::Literal: return c.take_literal().valid();
        case Kind::Punct: return c.eat_punct(t->ch);
        case Kind::Close: return false;
    }
    return false;
}

bool is_numeric_literal(const Cursor& c) {
    if (!c.peek_literal()) return false;
    Str text = c.stream().text(c.peek_id());
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

bool take_literal(Cursor& c) {
    if (c.take_literal().valid()) return true;
    if (c.eat_keyword("true") || c.eat_keyword("false")) return true;
    if (c.peek_punct('-')) {
        Cursor t = c;
        t.eat_punct('-');
        if (is_numeric_literal(t)) {
            t.take_literal();
            c = t;
            return true;
        }
    }
    return false;
}

// An identifier that is no reserved word; a raw identifier never is one.
bool take_unreserved_ident(Cursor& c) {
    const Token* t = c.peek();
    if (!t || t->kind != Kind::Ident) return false;
    if (!t->raw() && is_reserved_word(c.stream().text(c.peek_id()))) return false;
    c.take_ident();
    return true;
}

bool peek_expr_start(const Cursor& c) {
    const Token* t = c.peek();
    if (!t) return false;
    switch (t->kind) {
        case Kind::Ident: return !c.peek_keyword("as");
        case Kind::Open: return true;  // invisible groups are stepped into by peek
        case Kind::Literal: return true;
        case Kind::Close: return false;
        case Kind::Punct: break;
    }
    switch (t->ch) {
        case '!': return !c.peek_op("!=");
        case '-': return !c.peek_op("-=") && !c.peek_op("->");
        case '*': return !c.peek_op("*=");
        case '|': return !c.peek_op("|=");
        case '&': return !c.peek_op("&=");
        case '.': return c.peek_op("..");
        case '<': return !c.peek_op("<=") && !c.peek_op("<<=");
        case ':': return c.peek_op("::");
        case '\'': return c.peek_lifetime();
        case '#': return true;
        default: return false;
    }
}

class Scanner {
public:
    explicit Scanner(Cursor& c) : c_(c) {}

    Status run() {
        State state = State::Init;
        while (true) {
            bool matched = false;
            for (const Row& row : rows(state)) {
                QV_TRY_ASSIGN(bool ok, test(row));
                if (!ok) continue;
                matched = true;
                switch (row.action) {
                    case Action::Goto: state = row.target; break;
                    case Action::EnterNested:
                        ++depth_;
                        state = State::Init;
                        break;
                    case Action::LeaveNested:
                        // Only reached after a body brace taken at depth above zero.
                        if (depth_ == 0) throw Fail("expression scanner left a level it never entered");
                        --depth_;
                        state = State::Postfix;
                        break;
                    case Action::Accept:
                        if (depth_ == 0) return {};
                        return unsupported();
                }
                break;
            }
            if (!matched) return unsupported();
        }
    }

private:
    Error unsupported() const { return Error(c_.span(), "unsupported expression"); }

    Result<bool> test(const Row& row) {
        switch (row.test) {
            case RowTest::MatchWord: return c_.eat_keyword(row.operand);
            case RowTest::MatchSymbol: return c_.eat_op(row.operand);
            case RowTest::SkipAnyToken: return take_any_token(c_);
            case RowTest::SkipBinaryOp:
                for (Str op : BINARY_OPS)
                    if (c_.eat_op(op)) return true;
                return false;
            case RowTest::SkipBraceGroup: return take_delimited(c_, Delim::Brace);
            case RowTest::SkipAnyGroup: return take_any_group(c_);
            case RowTest::SkipIdent: return take_unreserved_ident(c_);
            case RowTest::SkipLifetime: return c_.take_lifetime().valid();
            case RowTest::SkipLiteral: return take_literal(c_);
            case RowTest::SkipNestedBrace: return depth_ > 0 && take_delimited(c_, Delim::Brace);
            case RowTest::ParsePath: {
                QV_TRY(syntax::parse_expr_path(c_, arena_));
                return true;
            }
            case RowTest::ParseTurbofish: {
                QV_TRY(syntax::parse_turbofish(c_, arena_));
                return true;
            }
            case RowTest::ParseType: {
                QV_TRY(syntax::parse_type(c_, arena_, /*allow_plus=*/false));
                return true;
            }
            case RowTest::PeekExprStart: return peek_expr_start(c_);
            case RowTest::Always: return true;
            case RowTest::AtEnd: return c_.eof() || c_.peek_punct(',');
        }
        return false;
    }

    Cursor& c_;
    syntax::SyntaxArena arena_;  // scratch for the paths and types parsed on the way
    size_t depth_ = 0;           // conditions whose body brace has not come yet
};

}  // namespace
}  // namespace scan_expr_detail

Status scan_expr(Cursor& input) { return scan_expr_detail::Scanner(input).run(); }

}  // namespace qv
