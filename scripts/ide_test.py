#!/usr/bin/env python3
"""The derive as an IDE runs it: through rust-analyzer's proc-macro server.

Builds the proc-macro, starts the toolchain's `rust-analyzer-proc-macro-srv`,
expands each case of CASES through it (in the span mode rust-analyzer uses)
and compares the answer with rustc's expansion of the same source. Both sides
go through rustc's `-Zunpretty=expanded` printer, so that the macros inside
the output (`write!`, `format_args!`) print alike: the rustc side is the case
as written, the server side the case without the derive, followed by the
server's answer as text. Then it checks what a printer cannot show:

- every output token's span is an input token's or a global span (its
  location and its hygiene each one of the request's): a span the macro made
  up points the IDE at text that is not the user's;
- an output identifier that names an input identifier is written as the
  input writes it: rust-analyzer, unlike rustc, resolves names as written;
- a `compile_error!` carries the span of the token rustc reports.

Usage: python3 scripts/ide_test.py [-v] [CASE...]
"""

import json
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
VERBOSE = False

# The API versions whose encoding this client writes (version 6 changed only
# what rust-analyzer packs into table rows).
KNOWN_APIS = (5, 6)
TIMEOUT = 60  # seconds for one answer of the server

# ---------------------------------------------------------------------------
# Token trees


class Leaf:
    """An ident, punct or literal; `span` is a row (file, node, start, end, ctx)."""

    def __init__(self, kind, text, span, *, raw=False, joint=False, lit_kind=0, suffix=None):
        self.kind = kind  # "ident", "punct", "literal"
        self.text = text
        self.span = span
        self.raw = raw
        self.joint = joint
        self.lit_kind = lit_kind
        self.suffix = suffix

    def source(self):
        if self.kind == "ident":
            return ("r#" if self.raw else "") + self.text
        if self.kind == "punct":
            return self.text
        return literal_source(self.lit_kind, self.text, self.suffix)


class Group:
    """A delimited group: 0 invisible, 1 ( ), 2 { }, 3 [ ]."""

    def __init__(self, delim, open_span, close_span, children):
        self.kind = "group"
        self.delim = delim
        self.open_span = open_span
        self.close_span = close_span
        self.children = children


OPEN = {"(": 1, "{": 2, "[": 3, "«": 0}
CLOSE = {")": 1, "}": 2, "]": 3, "»": 0}
PUNCT = set("=<>!~+-*/%^&|@.,;:#$?'")

# Literal kinds of the wire, and the prefix and quote of each.
LIT_ERR, LIT_BYTE, LIT_CHAR, LIT_INT, LIT_FLOAT, LIT_STR, LIT_RAW_STR, LIT_BYTE_STR, LIT_RAW_BYTE_STR = range(9)
LIT_C_STR, LIT_RAW_C_STR = 9, 10
LIT_FORMS = {
    LIT_BYTE: ("b", "'"),
    LIT_CHAR: ("", "'"),
    LIT_STR: ("", '"'),
    LIT_RAW_STR: ("r", '"'),
    LIT_BYTE_STR: ("b", '"'),
    LIT_RAW_BYTE_STR: ("br", '"'),
    LIT_C_STR: ("c", '"'),
    LIT_RAW_C_STR: ("cr", '"'),
}


def literal_source(kind, text, suffix):
    code, hashes = kind % 256, kind // 256
    suffix = suffix or ""
    if code in LIT_FORMS:
        prefix, quote = LIT_FORMS[code]
        return prefix + "#" * hashes + quote + text + quote + "#" * hashes + suffix
    return text + suffix


def is_ident_start(c):
    return c == "_" or c.isidentifier()


def is_ident_continue(c):
    return ("a" + c).isidentifier()


class LexError(Exception):
    pass


def lex(src, row):
    """The token trees of `src`. `row(start, end)` gives the span of a byte
    range of `src` (UTF-8 offsets). `«` and `»` delimit an invisible group, as
    rustc wraps a `$t:ty` fragment; `$crate` is one identifier."""
    # Character index -> byte offset.
    offsets = [0]
    for ch in src:
        offsets.append(offsets[-1] + len(ch.encode("utf-8")))
    n = len(src)
    i = 0
    stack = [(None, None, [])]

    def span(a, b):
        return row(offsets[a], offsets[b])

    def ident_end(j):
        while j < n and is_ident_continue(src[j]):
            j += 1
        return j

    while i < n:
        c = src[i]
        if c.isspace():
            i += 1
            continue
        if src.startswith("//", i):
            i = src.find("\n", i)
            i = n if i < 0 else i
            continue
        if src.startswith("/*", i):
            i = src.index("*/", i) + 2
            continue
        out = stack[-1][2]
        if c in OPEN:
            stack.append((OPEN[c], span(i, i + 1), []))
            i += 1
            continue
        if c in CLOSE:
            delim, open_span, children = stack.pop()
            if delim != CLOSE[c]:
                raise LexError(f"unbalanced {c!r} at {i}")
            stack[-1][2].append(Group(delim, open_span, span(i, i + 1), children))
            i += 1
            continue
        if src.startswith("$crate", i) and not is_ident_continue(src[i + 6 : i + 7] or " "):
            out.append(Leaf("ident", "$crate", span(i, i + 6)))
            i += 6
            continue
        m = re.compile(r'(b|c)?r(#*)"').match(src, i)
        if m:  # raw string
            hashes = m.group(2)
            end = src.index('"' + hashes, m.end())
            code = {None: LIT_RAW_STR, "b": LIT_RAW_BYTE_STR, "c": LIT_RAW_C_STR}[m.group(1)]
            j = end + 1 + len(hashes)
            out.append(Leaf("literal", src[m.end() : end], span(i, j), lit_kind=code + 256 * len(hashes)))
            i = j
            continue
        if src.startswith("r#", i) and i + 2 < n and is_ident_start(src[i + 2]):
            j = ident_end(i + 2)
            out.append(Leaf("ident", src[i + 2 : j], span(i, j), raw=True))
            i = j
            continue
        m = re.compile(r"(b|c)?(['\"])").match(src, i)
        if m and not (m.group(2) == "'" and is_lifetime(src, m.end())):
            quote = m.group(2)
            j = m.end()
            while src[j] != quote:
                j += 2 if src[j] == "\\" else 1
            prefix = m.group(1) or ""
            code = {("", "'"): LIT_CHAR, ("b", "'"): LIT_BYTE, ("", '"'): LIT_STR, ("b", '"'): LIT_BYTE_STR}
            code = code.get((prefix, quote), LIT_C_STR)
            k = ident_end(j + 1) if j + 1 < n and is_ident_start(src[j + 1]) else j + 1
            suffix = src[j + 1 : k] or None
            out.append(Leaf("literal", src[m.end() : j], span(i, k), lit_kind=code, suffix=suffix))
            i = k
            continue
        if is_ident_start(c):
            j = ident_end(i)
            out.append(Leaf("ident", src[i:j], span(i, j)))
            i = j
            continue
        if c.isdigit():
            m = re.compile(r"0x[0-9a-fA-F_]+|0o[0-7_]+|0b[01_]+").match(src, i)
            float_lit = False
            if m:
                j = m.end()
            else:
                m = re.compile(r"[0-9][0-9_]*").match(src, i)
                j = m.end()
                # `1.5`, but not `1..2`, `1.foo` nor the `0.1` of `x.0.1`.
                prev = out[-1] if out else None
                after_dot = prev is not None and prev.kind == "punct" and prev.text == "."
                if not after_dot and src.startswith(".", j) and not src.startswith("..", j):
                    if not (j + 1 < n and is_ident_start(src[j + 1])):
                        m = re.compile(r"\.[0-9][0-9_]*").match(src, j)
                        j = m.end() if m else j + 1
                        float_lit = True
            k = ident_end(j) if j < n and is_ident_start(src[j]) else j
            suffix = src[j:k] or None
            kind = LIT_FLOAT if float_lit or (suffix or "").startswith("f") else LIT_INT
            out.append(Leaf("literal", src[i:j], span(i, k), lit_kind=kind, suffix=suffix))
            i = k
            continue
        if c == "'":  # a lifetime: `'` joint, then the identifier
            out.append(Leaf("punct", "'", span(i, i + 1), joint=True))
            i += 1
            continue
        if c in PUNCT:
            nxt = src[i + 1] if i + 1 < n else ""
            joint = nxt in PUNCT and nxt != "'"
            out.append(Leaf("punct", c, span(i, i + 1), joint=joint))
            i += 1
            continue
        raise LexError(f"unexpected {c!r} at {i} in {src!r}")
    if len(stack) != 1:
        raise LexError("unclosed group")
    return stack[0][2]


def is_lifetime(src, j):
    """Whether the `'` before index `j` starts a lifetime rather than a char."""
    if j >= len(src) or not is_ident_start(src[j]):
        return False
    k = j
    while k < len(src) and is_ident_continue(src[k]):
        k += 1
    return k >= len(src) or src[k] != "'"


def to_text(trees):
    """Source text that lexes back to `trees`: a space between tokens and none
    after a joint punct; an invisible group prints as its contents."""
    out = []

    def walk(ts):
        for t in ts:
            if t.kind == "group":
                if t.delim:
                    out.append("({["[t.delim - 1] + " ")
                walk(t.children)
                if t.delim:
                    out.append(")}]"[t.delim - 1] + " ")
            else:
                out.append(t.source() + ("" if t.kind == "punct" and t.joint else " "))

    walk(trees)
    return "".join(out)


def leaves(trees):
    """Every token of `trees` with its span, depth first, delimiters included."""
    for t in trees:
        if t.kind == "group":
            yield t, t.open_span
            yield from leaves(t.children)
            yield t, t.close_span
        else:
            yield t, t.span


# ---------------------------------------------------------------------------
# The wire (API 5 and 6, RustAnalyzer span mode)

NO_SUFFIX = 4294967295


def encode_tree(trees, root_span):
    """TREE of the protocol: subtrees numbered breadth first under an
    invisible root; spans are row numbers."""
    lists = {k: [] for k in ("subtree", "literal", "punct", "ident", "token_tree", "text")}
    root = Group(0, root_span, root_span, trees)
    order = [root]
    k = 0
    while k < len(order):
        g = order[k]
        first = len(lists["token_tree"])
        lists["token_tree"].extend([0] * len(g.children))
        lists["subtree"].extend([g.open_span, g.close_span, g.delim, first, first + len(g.children)])
        for slot, t in enumerate(g.children, first):
            if t.kind == "group":
                lists["token_tree"][slot] = len(order) * 4
                order.append(t)
            elif t.kind == "literal":
                lists["token_tree"][slot] = len(lists["literal"]) // 4 * 4 + 1
                suffix = NO_SUFFIX
                if t.suffix:
                    suffix = len(lists["text"]) + 1
                lists["literal"].extend([t.span, len(lists["text"]), t.lit_kind, suffix])
                lists["text"].append(t.text)
                if t.suffix:
                    lists["text"].append(t.suffix)
            elif t.kind == "punct":
                lists["token_tree"][slot] = len(lists["punct"]) // 3 * 4 + 2
                lists["punct"].extend([t.span, ord(t.text), 1 if t.joint else 0])
            else:
                lists["token_tree"][slot] = len(lists["ident"]) // 3 * 4 + 3
                lists["ident"].extend([t.span, len(lists["text"]), 1 if t.raw else 0])
                lists["text"].append(t.text)
        k += 1
    return lists


def decode_tree(tree, table):
    """The token trees of an answer's TREE, spans as rows of `table`; a root
    with a delimiter is that one group."""

    def records(name, size):
        xs = tree[name]
        if len(xs) % size:
            raise ValueError(f"{name} list of {len(xs)} numbers")
        return [xs[i : i + size] for i in range(0, len(xs), size)]

    rows = [tuple(table[i : i + 5]) for i in range(0, len(table), 5)]
    subtrees = records("subtree", 5)
    literals, puncts, idents = records("literal", 4), records("punct", 3), records("ident", 3)
    text = tree["text"]
    built = [None] * len(subtrees)
    for s in range(len(subtrees) - 1, -1, -1):
        open_span, close_span, delim, first, end = subtrees[s]
        children = []
        for code in tree["token_tree"][first:end]:
            n, tag = divmod(code, 4)
            if tag == 0:
                if n <= s or built[n] is None:
                    raise ValueError(f"subtree {n} under {s}")
                children.append(built[n])
            elif tag == 1:
                span, t, kind, suffix = literals[n]
                suffix = None if suffix == NO_SUFFIX else text[suffix]
                children.append(Leaf("literal", text[t], rows[span], lit_kind=kind, suffix=suffix))
            elif tag == 2:
                span, ch, spacing = puncts[n]
                children.append(Leaf("punct", chr(ch), rows[span], joint=spacing == 1))
            else:
                span, t, raw = idents[n]
                children.append(Leaf("ident", text[t], rows[span], raw=raw == 1))
        built[s] = Group(delim, rows[open_span], rows[close_span], children)
    root = built[0]
    return root.children if root.delim == 0 else [root]


class ServerDied(Exception):
    pass


class Server:
    """One `rust-analyzer-proc-macro-srv` process."""

    def __init__(self, path):
        env = dict(os.environ, RUST_ANALYZER_INTERNALS_DO_NOT_USE="this is unstable")
        self.proc = subprocess.Popen(
            [path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env
        )
        self.stderr = []
        self.lines = queue.Queue()
        self.stderr_reader = threading.Thread(target=self._drain_stderr, daemon=True)
        self.stderr_reader.start()
        threading.Thread(target=self._read_stdout, daemon=True).start()

    def _drain_stderr(self):
        for line in self.proc.stderr:
            self.stderr.append(line.decode("utf-8", "replace"))

    def _read_stdout(self):
        for line in self.proc.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def died(self, what):
        try:
            status = self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            status = f"none (killed after {what})"
        self.stderr_reader.join(timeout=5)
        err = "".join(self.stderr).strip() or "(nothing)"
        return ServerDied(f"the proc-macro server {what}; exit status {status}; stderr:\n{err}")

    def request(self, message):
        try:
            self.proc.stdin.write(json.dumps(message, ensure_ascii=False).encode("utf-8") + b"\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise self.died("closed its input") from None
        while True:
            try:
                line = self.lines.get(timeout=TIMEOUT)
            except queue.Empty:
                self.proc.kill()
                raise self.died(f"gave no answer in {TIMEOUT} s") from None
            if line is None:
                raise self.died("ended without answering")
            if line.startswith(b"{"):  # other lines are the macro's own output
                return json.loads(line.decode("utf-8"))

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


# ---------------------------------------------------------------------------
# Cases
#
# `source` is the case as a user writes it, in a crate of its own. A case
# written by a macro gives `input`, the item as rustc hands it to the derive
# (`«…»` an invisible group), and `server`, the source of the server side,
# with `{expansion}` where the answer goes. `expect_error` is the message of
# the `compile_error!` rustc reports, at the `error_at` text of `source`.

DECOMPOSED = "gro\u0308\u00dfe"  # größe with a combining diaeresis
COMPOSED = unicodedata.normalize("NFC", DECOMPOSED)

DERIVE = "#[derive(Debug, quarvel::Error)]\n"

CASES = [
    dict(name="unit_struct", source='#[derive(Debug, quarvel::Error)]\n#[error("disk full")]\npub struct Full;'),
    dict(
        name="struct_fields",
        source="""#[derive(Debug, quarvel::Error)]
#[error("{code:?} at {path}: {0}", code.len())]
pub struct Parse { code: String, path: String, #[source] cause: std::io::Error }""",
    ),
    dict(
        name="enum",
        source="""#[derive(Debug, quarvel::Error)]
pub enum Mixed {
    #[error("io")] Io(#[from] std::io::Error),
    #[error("at {line}: {msg}")] Syntax { line: u32, msg: String },
    #[error("{0} and {1:?}")] Pair(u8, String),
    #[error(transparent)] Other(Box<dyn std::error::Error + Send + Sync>),
    #[error("unit")] Unit,
}""",
    ),
    dict(
        name="generics",
        source="""#[derive(Debug, quarvel::Error)]
pub enum Wrapped<'a, T, E: std::error::Error + 'static> where T: Clone {
    #[error("value {0:?} of {1}")] Value(T, &'a str),
    #[error("failed")] Failed(#[source] E),
    #[error("{inner:#x}")] Hex { inner: T },
}""",
    ),
    dict(
        name="backtrace",
        source="""#[derive(Debug, quarvel::Error)]
#[error("read failed")]
pub struct Read { #[from] source: std::io::Error, backtrace: std::backtrace::Backtrace }""",
    ),
    dict(
        name="dollar_crate",
        source="""#[derive(Debug)] pub struct Leaf;
macro_rules! leafy {
    () => {
        #[derive(Debug, quarvel::Error)]
        #[error("leaf {}", $crate::detail())]
        pub struct Leafy(#[from] $crate::Leaf);
    };
}
pub fn detail() -> u8 { 1 }
leafy!();""",
        input='#[error("leaf {}", $crate::detail())] pub struct Leafy(#[from] $crate::Leaf);',
        server="""#[derive(Debug)] pub struct Leaf;
macro_rules! leafy {
    () => {
        #[derive(Debug)] pub struct Leafy($crate::Leaf);
        {expansion}
    };
}
pub fn detail() -> u8 { 1 }
leafy!();""",
    ),
]

# `$t:ty`: rustc hands the fragment in an invisible group; rust-analyzer
# passes the same tokens bare. Both must expand as rustc expands it.
TY_MACRO = """macro_rules! NAME {
    ($name:ident, $t:ty) => {
        #[derive(Debug, quarvel::Error)]
        pub enum $name<T> { #[error("bad {0}")] Bad($t), #[error("{inner}")] Inner { #[source] inner: $t } }
    };
}
NAME!(NAME, Vec<T>);"""
TY_SERVER = """macro_rules! NAME {
    ($name:ident, $t:ty) => {
        #[derive(Debug)] pub enum $name<T> { Bad($t), Inner { inner: $t } }
        {expansion}
    };
}
NAME!(NAME, Vec<T>);"""
TY_INPUT = 'pub enum NAME<T> { #[error("bad {0}")] Bad(TY), #[error("{inner}")] Inner { #[source] inner: TY } }'
for name, item, ty in (("ty_fragment", "Fragment", "«Vec<T>»"), ("ty_fragment_bare", "Bare", "Vec<T>")):
    CASES.append(
        dict(
            name=name,
            source=TY_MACRO.replace("NAME", item),
            input=TY_INPUT.replace("NAME", item).replace("TY", ty),
            server=TY_SERVER.replace("NAME", item),
        )
    )

CASES += [
    dict(
        name="invalid",
        source="#[derive(Debug, quarvel::Error)]\n#[error(123)]\npub struct Bad(u8);",
        expect_error="expected one of: string literal, `transparent`, `fmt`",
        error_at="123",
    ),
    dict(
        name="unicode_placeholder",
        source=DERIVE + '#[error("{größe} über {ñ:?}")]\npub struct Maß { größe: u32, ñ: char }',
    ),
    # rust-analyzer passes the field as written, rustc normalized (NFC); the
    # placeholder names it either way.
    dict(
        name="decomposed_field",
        source=DERIVE + f'#[error("{{{COMPOSED}}}")]\npub struct Size {{ {DECOMPOSED}: u32 }}',
    ),
    dict(
        name="decomposed_placeholder",
        source=DERIVE + f'#[error("{{{DECOMPOSED}}}")]\npub struct Width {{ {COMPOSED}: u32 }}',
    ),
]


# ---------------------------------------------------------------------------
# Building the two sides

HELPERS = {"error", "source", "from", "backtrace"}


def strip_for_server_side(trees):
    """The item without `quarvel::Error` in its derive and without the
    helper attributes, on fields and variants too."""
    out = []
    k = 0
    while k < len(trees):
        t = trees[k]
        nxt = trees[k + 1] if k + 1 < len(trees) else None
        if t.kind == "punct" and t.text == "#" and nxt is not None and nxt.kind == "group" and nxt.delim == 3:
            body = nxt.children
            if body and body[0].kind == "ident" and body[0].text in HELPERS:
                k += 2
                continue
            if body and body[0].kind == "ident" and body[0].text == "derive":
                ours = ["quarvel", "::", "Error"]
                derives = [d for d in split_commas(body[1].children) if to_text(d).split() != ours]
                if derives:
                    out.append(t)
                    joined = []
                    for d in derives:
                        joined += d + [Leaf("punct", ",", None)]
                    out.append(Group(3, None, None, [body[0], Group(1, None, None, joined)]))
                k += 2
                continue
        if t.kind == "group":
            t = Group(t.delim, t.open_span, t.close_span, strip_for_server_side(t.children))
        out.append(t)
        k += 1
    return out


def split_commas(trees):
    parts, cur = [], []
    for t in trees:
        if t.kind == "punct" and t.text == ",":
            parts.append(cur)
            cur = []
        else:
            cur.append(t)
    if cur:
        parts.append(cur)
    return parts


def derive_input(trees):
    """The item as the derive receives it: without its derive attribute."""
    out = []
    k = 0
    while k < len(trees):
        t, nxt = trees[k], trees[k + 1] if k + 1 < len(trees) else None
        if t.kind == "punct" and t.text == "#" and nxt is not None and nxt.kind == "group":
            body = nxt.children
            if body and body[0].kind == "ident" and body[0].text == "derive":
                k += 2
                continue
        out.append(t)
        k += 1
    return out


def marker(name):
    return f"\npub const QUARVEL_IDE_CASE_{name.upper()}: () = ();\n"


class Prepared:
    def __init__(self, case, base):
        self.case = case
        self.name = case["name"]
        self.base = base  # the case's byte offset in the rustc side's file
        self.rows = []  # the request's span table, five numbers a row
        # The global spans all sit at the derive path, told apart by context.
        src = case["source"]
        at = src.index("quarvel::Error")
        start = len(src[:at].encode("utf-8")) + base
        end = start + len("quarvel::Error")
        self.def_site = self.row(start, end, 2)
        self.call_site = self.row(start, end, 1)
        self.mixed_site = self.row(start, end, 3)
        if "input" in case:
            # Made-up positions past the file: the tokens come from a macro.
            text = case["input"]
            trees = lex(text, lambda a, b: self.row(base + 10**6 + a, base + 10**6 + b, 0))
            self.input = trees
        else:
            self.input = derive_input(lex(src, lambda a, b: self.row(base + a, base + b, 0)))

    def row(self, start, end, ctx):
        self.rows.extend([0, 0, start, end, ctx])
        return len(self.rows) // 5 - 1

    def request(self, dylib):
        return {
            "ExpandMacro": {
                "lib": str(dylib),
                "env": [],
                "current_dir": str(ROOT),
                "macro_name": "Error",
                "attributes": None,
                "has_global_spans": {
                    "def_site": self.def_site,
                    "call_site": self.call_site,
                    "mixed_site": self.mixed_site,
                },
                "macro_body": encode_tree(self.input, self.call_site),
                "span_data_table": self.rows,
            }
        }

    def server_source(self, expansion):
        case = self.case
        if "server" in case:
            return case["server"].replace("{expansion}", expansion)
        item = strip_for_server_side(lex(case["source"], lambda a, b: None))
        return to_text(item) + "\n" + expansion


# ---------------------------------------------------------------------------
# Checks


def request_rows(p):
    rows = [tuple(p.rows[i : i + 5]) for i in range(0, len(p.rows), 5)]
    return {r[:4] for r in rows}, {r[4] for r in rows}


def check_spans(p, out):
    """Every output span is located at a request span and resolves with a
    request span's hygiene."""
    locations, contexts = request_rows(p)
    bad = []
    for t, span in leaves(out):
        if span[:4] not in locations or span[4] not in contexts:
            bad.append(f"`{t.source() if t.kind != 'group' else '«({['[t.delim]}` at {span}")
    if bad:
        return [f"{len(bad)} token(s) with a span the request does not have, e.g. " + ", ".join(bad[:5])]
    return []


def check_names_as_written(p, out):
    """An output identifier equal to an input identifier after NFC is spelled
    as the input spells it, or as a placeholder of an input string does (a
    format argument's name must match the string, which nothing normalizes)."""
    written = {}
    for t, _ in leaves(p.input):
        if t.kind == "ident":
            written.setdefault(unicodedata.normalize("NFC", t.text), set()).add(t.text)
    for t, _ in leaves(p.input):
        if t.kind == "literal":
            for name in re.findall(r"\{(\w+)", t.text):
                written.setdefault(unicodedata.normalize("NFC", name), set()).add(name)
    bad = []
    for t, _ in leaves(out):
        if t.kind == "ident":
            forms = written.get(unicodedata.normalize("NFC", t.text))
            if forms and t.text not in forms:
                bad.append(f"{ascii(t.text)} (input writes {', '.join(map(ascii, sorted(forms)))})")
    return [f"identifier written unlike the input: {', '.join(sorted(set(bad)))}"] if bad else []


def check_error_span(p, out, diagnostics):
    """The `compile_error!` is where rustc reports it, with its message."""
    case = p.case
    faults = []
    at = case["source"].index(case["error_at"])
    start = len(case["source"][:at].encode("utf-8"))
    # The input token's row: location and hygiene.
    want = (0, 0, p.base + start, p.base + start + len(case["error_at"].encode("utf-8")), 0)
    found = False

    def sequences(trees):
        yield trees
        for t in trees:
            if t.kind == "group":
                yield from sequences(t.children)

    # `__quarvel_core :: compile_error ! { "message" }`, in the block that
    # names the crate
    for trees in sequences(out):
        for k, t in enumerate(trees):
            if not (t.kind == "ident" and t.text == "compile_error"):
                continue
            found = True
            call = trees[max(0, k - 3) : k + 3]
            body = trees[k + 2]
            message = body.children[0].text if body.kind == "group" and body.children else None
            if message != case["expect_error"]:
                faults.append(f"compile_error! message {message!r}, want {case['expect_error']!r}")
            spans = {s for _, s in leaves(call)}
            if spans != {want}:
                faults.append(f"compile_error! tokens at {sorted(spans)}, want all at {want} (`{case['error_at']}`)")
    if not found:
        faults.append("no compile_error! in the answer")
    rustc = [d for d in diagnostics if d["level"] == "error" and d["message"] == case["expect_error"]]
    if not rustc:
        faults.append(f"rustc did not report {case['expect_error']!r}")
    for d in rustc:
        spans = [(s["byte_start"], s["byte_end"]) for s in d["spans"] if s["is_primary"]]
        if spans != [(want[2], want[3])]:
            faults.append(f"rustc reports at bytes {spans}, the answer at {want[2:4]}")
    return faults


def flat(text):
    """The token texts of `text`, delimiters included."""
    out = []

    def walk(ts):
        for t in ts:
            if t.kind == "group":
                out.append("({["[t.delim - 1] if t.delim else "«")
                walk(t.children)
                out.append(")}]"[t.delim - 1] if t.delim else "»")
            else:
                out.append(t.source())

    walk(lex(text, lambda a, b: None))
    return out


def skip_group(tokens, k):
    """The index after the group that opens at `k`."""
    depth = 0
    while True:
        depth += tokens[k] in "([{"
        depth -= tokens[k] in ")]}"
        k += 1
        if depth == 0:
            return k


def without_macro_rules(tokens):
    """`tokens` without `macro_rules!` definitions, whose bodies the two
    sides write differently."""
    out = []
    k = 0
    while k < len(tokens):
        if tokens[k : k + 2] == ["macro_rules", "!"]:
            k = skip_group(tokens, k + 3)
            continue
        out.append(tokens[k])
        k += 1
    return out


def without_helpers(tokens):
    """`tokens` without the helper attributes, which rustc keeps on the item."""
    out = []
    k = 0
    while k < len(tokens):
        if tokens[k] == "#" and k + 2 < len(tokens) and tokens[k + 1] == "[" and tokens[k + 2] in HELPERS:
            k = skip_group(tokens, k + 1)
            continue
        out.append(tokens[k])
        k += 1
    return out


def split_cases(text, names):
    """The printed expansion of each case, cut at the markers."""
    tokens = flat(text)
    parts = {}
    starts = []
    for name in names:
        key = f"QUARVEL_IDE_CASE_{name.upper()}"
        starts.append((tokens.index(key) - 2, name))  # `pub const KEY`
    starts.sort()
    for (at, name), nxt in zip(starts, starts[1:] + [(len(tokens), None)]):
        # From after `...: () = ();` to the next marker.
        begin = at + 2 + tokens[at + 2 :].index(";") + 1
        parts[name] = without_macro_rules(tokens[begin : nxt[0]])
    return parts


def first_difference(a, b):
    for k, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return k
    return min(len(a), len(b))


def context(tokens, k):
    return " ".join(tokens[max(0, k - 12) : k + 12])


# ---------------------------------------------------------------------------
# Running


def run(cmd, **kw):
    r = subprocess.run(cmd, cwd=ROOT, capture_output=True, text=True, **kw)
    return r


def build():
    """Builds the runtime and the proc-macro; their artifacts by package."""
    r = run(["cargo", "build", "-p", "quarvel", "-p", "quarvel-impl", "--message-format=json"])
    if r.returncode != 0:
        sys.exit(f"cargo build failed:\n{r.stderr}")
    found = {}
    for line in r.stdout.splitlines():
        m = json.loads(line)
        if m.get("reason") != "compiler-artifact":
            continue
        kinds = m["target"]["kind"]
        if "proc-macro" in kinds and m["target"]["name"] == "quarvel_impl":
            found["dylib"] = Path(m["filenames"][0])
        elif m["target"]["name"] == "quarvel" and "lib" in kinds:
            found["rlib"] = next(Path(f) for f in m["filenames"] if f.endswith(".rlib"))
    if set(found) != {"dylib", "rlib"}:
        sys.exit(f"cargo build named no proc-macro or runtime library: {sorted(found)}")
    return found["dylib"], found["rlib"]


def expand_with_rustc(source, rlib, workdir, name):
    """rustc's `-Zunpretty=expanded` of `source` as a 2021 library crate,
    and its diagnostics."""
    path = workdir / f"{name}.rs"
    path.write_text(source, encoding="utf-8")
    cmd = [
        "rustc",
        "--edition=2021",
        "--crate-type=lib",
        "--crate-name",
        name,
        "-Zunpretty=expanded",
        "--error-format=json",
        "--extern",
        f"quarvel={rlib}",
        "-L",
        f"dependency={rlib.parent}",
        str(path),
    ]
    r = run(cmd, env=dict(os.environ, RUSTC_BOOTSTRAP="1"))
    diagnostics = [json.loads(line) for line in r.stderr.splitlines() if line.startswith("{")]
    return r.stdout, diagnostics, r.stderr


def main(argv):
    global VERBOSE
    if "-v" in argv:
        VERBOSE = True
        argv = [a for a in argv if a != "-v"]
    cases = [c for c in CASES if not argv or c["name"] in argv]
    if not cases:
        sys.exit(f"no case named {argv}; cases: {', '.join(c['name'] for c in CASES)}")
    began = time.monotonic()
    dylib, rlib = build()
    sysroot = run(["rustc", "--print", "sysroot"]).stdout.strip()
    exe = Path(sysroot) / "libexec" / ("rust-analyzer-proc-macro-srv" + (".exe" if os.name == "nt" else ""))
    if not exe.exists():
        sys.exit(f"the toolchain has no proc-macro server at {exe}")

    # The rustc side: every case in one crate, each after a marker.
    rustc_file, base = "", 0
    prepared = []
    for c in cases:
        rustc_file += marker(c["name"])
        base = len(rustc_file.encode("utf-8"))
        prepared.append(Prepared(c, base))
        rustc_file += c["source"] + "\n"

    server = Server(str(exe))
    answers = {}
    try:
        version = server.request({"ApiVersionCheck": {}}).get("ApiVersionCheck")
        if version not in KNOWN_APIS:
            sys.exit(f"proc-macro server API version {version}; this client writes {KNOWN_APIS}")
        mode = server.request({"SetConfig": {"span_mode": "RustAnalyzer"}})
        if mode != {"SetConfig": {"span_mode": "RustAnalyzer"}}:
            sys.exit(f"the server did not take the RustAnalyzer span mode: {mode}")
        listed = server.request({"ListMacros": {"dylib_path": str(dylib)}})
        if listed != {"ListMacros": {"Ok": [["Error", "CustomDerive"]]}}:
            sys.exit(f"the server lists {listed}")
        for p in prepared:
            answer = server.request(p.request(dylib))
            result = answer.get("ExpandMacroExtended", answer.get("ExpandMacro", {}))
            if "Ok" not in result:
                sys.exit(f"{p.name}: the server answered {answer}")
            answers[p.name] = decode_tree(result["Ok"]["tree"], result["Ok"]["span_data_table"])
    except ServerDied as e:
        sys.exit(f"FAIL: {e}")
    finally:
        server.close()

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        rustc_out, diagnostics, rustc_err = expand_with_rustc(rustc_file, rlib, tmp, "rustc_side")
        server_file = ""
        for p in prepared:
            server_file += marker(p.name) + p.server_source(to_text(answers[p.name])) + "\n"
        server_out, server_diagnostics, server_err = expand_with_rustc(server_file, rlib, tmp, "server_side")
    expected = {c["expect_error"] for c in cases if "expect_error" in c}
    for out, diags, err, side in (
        (rustc_out, diagnostics, rustc_err, "rustc"),
        (server_out, server_diagnostics, server_err, "server"),
    ):
        if "QUARVEL_IDE_CASE" not in out:
            sys.exit(f"rustc printed no expansion of the {side} side:\n{err}")
        # Only the cases' own errors: another would mean a side that does not
        # expand whole.
        other = [d["rendered"] for d in diags if d["level"] == "error" and d["spans"] and d["message"] not in expected]
        if other:
            sys.exit(f"rustc reports unexpected errors on the {side} side:\n" + "".join(other))
    names = [p.name for p in prepared]
    rustc_parts = split_cases(rustc_out, names)
    server_parts = split_cases(server_out, names)

    failed = known_faults = 0
    for p in prepared:
        out = answers[p.name]
        faults = []
        want = without_helpers(rustc_parts[p.name])
        got = server_parts[p.name]
        if want != got:
            k = first_difference(want, got)
            faults.append(
                f"differs from rustc at token {k}:\n    rustc:  {context(want, k)}\n    server: {context(got, k)}"
            )
        faults += check_spans(p, out)
        faults += check_names_as_written(p, out)
        if "expect_error" in p.case:
            faults += check_error_span(p, out, diagnostics)
        if VERBOSE:
            print(f"--- {p.name}\n{to_text(out)}")
        known = p.case.get("known")
        if known and [f for f in faults if f.startswith(known[0])]:
            faults = [f for f in faults if not f.startswith(known[0])]
            if not faults:
                known_faults += 1
                print(f"ok   {p.name} (known fault: {known[1]})")
                continue
        elif known:
            faults.append(f"the known fault is gone ({known[0]}): drop its mark")
        if faults:
            failed += 1
            print(f"FAIL {p.name}")
            for f in faults:
                print("  " + f.replace("\n", "\n  "))
        else:
            print(f"ok   {p.name}")
    took = time.monotonic() - began
    print(f"{len(prepared)} cases in {took:.1f} s, {known_faults} with a known fault")
    print(f"{len(prepared) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
