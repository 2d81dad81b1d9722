//! The byte format exchanged with the engine.
//!
//! Both directions are a flat, depth-first sequence of token records; groups
//! are an open record, their contents and a close record. Integers are
//! little-endian. Input spans are one `u32` handle each; output spans are a
//! `(location, resolution)` pair of handles. Handle 0 is the call site, 1 the
//! mixed site and `h >= 2` the input span `h - 2`.
//!
//! The answer has two more records: a reference to an input token, which goes
//! back as that very token (its span, and a `$crate` it may be, included),
//! and a run of call-site token trees as source text, parsed in one step.

// Every clean build compiles the bridge, unoptimized unless a profile says
// otherwise, so it is written to instantiate little generic code: `format!`
// rather than `to_string` (whose writer would be compiled here), `FromStr`
// rather than `parse`, matches rather than closures and combinators, and
// slice patterns rather than iterators.

use std::str::FromStr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

/// `expr?` without its call: `?` goes through `Try::branch`, a call in an
/// unoptimized build, which the encoder and reader would pay for every field.
macro_rules! take {
    ($result:expr) => {
        match $result {
            Ok(value) => value,
            Err(error) => return Err(error),
        }
    };
}

const TAG_IDENT: u8 = 0;
const TAG_RAW_IDENT: u8 = 1;
const TAG_PUNCT: u8 = 2;
const TAG_LITERAL: u8 = 3;
const TAG_OPEN: u8 = 4;
const TAG_CLOSE: u8 = 5;
const TAG_INPUT: u8 = 6;
const TAG_SOURCE: u8 = 7;

/// Handles 0 and 1 are reserved; input spans start at this offset.
const FIRST_INPUT_HANDLE: usize = 2;

/// The delimiters by their code on the wire. These numbers, the tags above
/// and `FIRST_INPUT_HANDLE` are the engine's `cpp/ffi/wire.def`, which a test
/// compares.
const DELIMITERS: [Delimiter; 4] = [
    Delimiter::Parenthesis,
    Delimiter::Brace,
    Delimiter::Bracket,
    Delimiter::None,
];

/// The code of `delimiter`: its index in `DELIMITERS`.
fn delimiter_code(delimiter: Delimiter) -> u8 {
    let mut code = 0;
    while DELIMITERS[usize::from(code)] != delimiter {
        code += 1;
    }
    code
}

/// Whether `Punct::new` accepts `byte` as a character.
fn punct_char(byte: u8) -> bool {
    matches!(
        byte,
        b'=' | b'<'
            | b'>'
            | b'!'
            | b'~'
            | b'+'
            | b'-'
            | b'*'
            | b'/'
            | b'%'
            | b'^'
            | b'&'
            | b'|'
            | b'@'
            | b'.'
            | b','
            | b';'
            | b':'
            | b'#'
            | b'$'
            | b'?'
            | b'\''
    )
}

/// What an input span handle stands for.
pub(crate) enum Origin {
    /// The span of an ident, punct or literal, which answers may repeat.
    Token(TokenTree),
    /// The whole, open or close span of a group.
    Span(Span),
}

/// A serialized input and what its handles refer to.
pub(crate) struct Encoded {
    pub(crate) bytes: Vec<u8>,
    pub(crate) origins: Vec<Origin>,
    /// Per handle from `FIRST_INPUT_HANDLE`: whether it is a token's.
    pub(crate) is_token: Vec<bool>,
}

/// `v` little-endian.
#[inline(always)]
fn le(v: u32) -> [u8; 4] {
    [v as u8, (v >> 8) as u8, (v >> 16) as u8, (v >> 24) as u8]
}

// Each record goes into `bytes` in one piece: in an unoptimized build every
// `push` and `extend_from_slice` is a chain of calls.
impl Encoded {
    /// Gives `origin` the next handle.
    #[inline(always)]
    fn handle(&mut self, origin: Origin) -> Result<[u8; 4], String> {
        let Ok(handle) = u32::try_from(self.origins.len() + FIRST_INPUT_HANDLE) else {
            return Err("too many tokens in the input".to_owned());
        };
        self.is_token.push(matches!(origin, Origin::Token(_)));
        self.origins.push(origin);
        Ok(le(handle))
    }

    /// The record of an ident or literal: `tag`, the span handle of `tree`
    /// and `text`.
    fn text_record(&mut self, tag: u8, tree: TokenTree, text: &str) -> Result<(), String> {
        let Ok(len) = u32::try_from(text.len()) else {
            return Err("input token too long".to_owned());
        };
        let [h0, h1, h2, h3] = take!(self.handle(Origin::Token(tree)));
        let [l0, l1, l2, l3] = le(len);
        self.bytes
            .extend_from_slice(&[tag, h0, h1, h2, h3, l0, l1, l2, l3]);
        self.bytes.extend_from_slice(text.as_bytes());
        Ok(())
    }
}

/// Serializes the derive input.
pub(crate) fn encode(input: TokenStream) -> Result<Encoded, String> {
    let mut out = Encoded {
        bytes: Vec::with_capacity(4096),
        origins: Vec::with_capacity(256),
        is_token: Vec::with_capacity(256),
    };
    // The rest of each group around the one being read, innermost last.
    let mut outer = Vec::new();
    let mut trees = input.into_iter();
    loop {
        let Some(tree) = trees.next() else {
            match outer.pop() {
                Some(rest) => {
                    out.bytes.push(TAG_CLOSE);
                    trees = rest;
                    continue;
                }
                None => return Ok(out),
            }
        };
        match tree {
            TokenTree::Ident(ref ident) => {
                let text = format!("{ident}");
                match text.as_bytes() {
                    [b'r', b'#', ..] => take!(out.text_record(TAG_RAW_IDENT, tree, &text[2..])),
                    _ => take!(out.text_record(TAG_IDENT, tree, &text)),
                }
            }
            TokenTree::Punct(ref punct) => {
                let Ok(ch) = u8::try_from(punct.as_char()) else {
                    return Err(format!(
                        "non-ASCII punctuation {:?} in the input",
                        punct.as_char()
                    ));
                };
                let joint = matches!(punct.spacing(), Spacing::Joint) as u8;
                let [h0, h1, h2, h3] = take!(out.handle(Origin::Token(tree)));
                out.bytes
                    .extend_from_slice(&[TAG_PUNCT, ch, joint, h0, h1, h2, h3]);
            }
            TokenTree::Literal(ref literal) => {
                let text = format!("{literal}");
                take!(out.text_record(TAG_LITERAL, tree, &text));
            }
            TokenTree::Group(group) => {
                let code = delimiter_code(group.delimiter());
                let [w0, w1, w2, w3] = take!(out.handle(Origin::Span(group.span())));
                let [o0, o1, o2, o3] = take!(out.handle(Origin::Span(group.span_open())));
                let [c0, c1, c2, c3] = take!(out.handle(Origin::Span(group.span_close())));
                out.bytes.extend_from_slice(&[
                    TAG_OPEN, code, w0, w1, w2, w3, o0, o1, o2, o3, c0, c1, c2, c3,
                ]);
                outer.push(std::mem::replace(&mut trees, group.stream().into_iter()));
            }
        }
    }
}

// The records derive only what the tests compare and print: each derived
// trait adds to the proc-macro's compile, which every clean build pays.

/// An output span: where it is reported and where its names resolve.
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub(crate) struct SpanPair {
    pub(crate) loc: u32,
    pub(crate) res: u32,
}

/// One validated output record.
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub(crate) enum Token<'a> {
    Ident {
        text: &'a str,
        raw: bool,
        span: SpanPair,
    },
    Punct {
        ch: char,
        joint: bool,
        span: SpanPair,
    },
    Literal {
        text: &'a str,
        span: SpanPair,
    },
    Open {
        delim: Delimiter,
        span: SpanPair,
    },
    Close,
    /// The input token of this handle.
    Input {
        handle: u32,
    },
    /// Call-site token trees as source text.
    Source {
        text: &'a str,
    },
}

/// Reads an answer front to back. Every read checks the bytes left; the
/// common reads are slice patterns, inlined even into an unoptimized build.
struct Reader<'a> {
    rest: &'a [u8],
    /// The length of the whole answer.
    len: usize,
    /// The number of input spans, which span handles may refer to.
    input_spans: usize,
}

impl<'a> Reader<'a> {
    /// The offset of the next byte in the answer.
    fn pos(&self) -> usize {
        self.len - self.rest.len()
    }

    fn truncated(&self) -> String {
        format!("answer truncated at byte {}", self.len)
    }

    #[inline(always)]
    fn u8(&mut self) -> Result<u8, String> {
        match self.rest {
            [byte, rest @ ..] => {
                self.rest = rest;
                Ok(*byte)
            }
            [] => Err(self.truncated()),
        }
    }

    #[inline(always)]
    fn u32(&mut self) -> Result<u32, String> {
        match self.rest {
            [a, b, c, d, rest @ ..] => {
                self.rest = rest;
                Ok(u32_of(*a, *b, *c, *d))
            }
            _ => Err(self.truncated()),
        }
    }

    #[inline(always)]
    fn flag(&mut self) -> Result<bool, String> {
        match take!(self.u8()) {
            0 => Ok(false),
            1 => Ok(true),
            other => Err(format!("bad spacing byte {other} in the answer")),
        }
    }

    fn text(&mut self, what: &str) -> Result<&'a str, String> {
        let len = take!(self.u32());
        let Ok(len) = usize::try_from(len) else {
            return Err(format!("{what} length {len} too large"));
        };
        if len > self.rest.len() {
            return Err(self.truncated());
        }
        let (bytes, rest) = self.rest.split_at(len);
        self.rest = rest;
        match std::str::from_utf8(bytes) {
            Ok(text) => Ok(text),
            Err(_) => Err(format!("invalid UTF-8 in an answer {what}")),
        }
    }

    #[inline(always)]
    fn handle(&mut self) -> Result<u32, String> {
        let h = take!(self.u32());
        // `input_spans` counts handles that fit in a u32, so the sum does
        // not overflow.
        if (h as usize) < self.input_spans + FIRST_INPUT_HANDLE {
            Ok(h)
        } else {
            Err(span_out_of_range(h, self.input_spans))
        }
    }

    #[inline(always)]
    fn span(&mut self) -> Result<SpanPair, String> {
        let loc = take!(self.handle());
        let res = take!(self.handle());
        Ok(SpanPair { loc, res })
    }
}

/// The error for a span handle past the input's `input_spans` spans.
fn span_out_of_range(h: u32, input_spans: usize) -> String {
    format!("span handle {h} out of range (input has {input_spans} spans)")
}

/// The little-endian `u32` of four answer bytes.
#[inline(always)]
fn u32_of(a: u8, b: u8, c: u8, d: u8) -> u32 {
    a as u32 | (b as u32) << 8 | (c as u32) << 16 | (d as u32) << 24
}

/// Reads and validates the engine's answer one record at a time. `is_token`
/// has one entry per input span, true for the spans of input tokens; every
/// span handle must refer to an input span or to a reserved span, every
/// reference to an input token. Each record read builds into tokens without
/// panicking; the answer is whole once `next` has answered `None`, which it
/// does only at the end of a non-empty answer whose groups all close.
pub(crate) struct Records<'a, 'b> {
    reader: Reader<'a>,
    is_token: &'b [bool],
    /// Handles below this refer to a span.
    handles: u32,
    /// The groups open at the next record.
    depth: usize,
}

impl<'a, 'b> Records<'a, 'b> {
    pub(crate) fn new(buf: &'a [u8], is_token: &'b [bool]) -> Result<Self, String> {
        if buf.is_empty() {
            return Err("the engine answered no tokens".to_owned());
        }
        // The bridge numbers at most `u32::MAX` handles, so the sum fits.
        let handles = (is_token.len() + FIRST_INPUT_HANDLE) as u32;
        Ok(Records {
            reader: Reader {
                rest: buf,
                len: buf.len(),
                input_spans: is_token.len(),
            },
            is_token,
            handles,
            depth: 0,
        })
    }

    /// The span pair of two handles, checked.
    #[inline(always)]
    fn pair(&self, loc: u32, res: u32) -> Result<SpanPair, String> {
        if loc < self.handles && res < self.handles {
            return Ok(SpanPair { loc, res });
        }
        let h = if loc < self.handles { res } else { loc };
        Err(span_out_of_range(h, self.is_token.len()))
    }

    /// The next record, or `None` at the end of the answer.
    pub(crate) fn next(&mut self) -> Result<Option<Token<'a>>, String> {
        let at = self.reader.pos();
        // The records of a fixed size, read in one slice pattern each.
        match self.reader.rest {
            [] => {
                if self.depth != 0 {
                    return Err(format!("{} unclosed group(s) in the answer", self.depth));
                }
                return Ok(None);
            }
            [TAG_PUNCT, byte, joint @ (0 | 1), l0, l1, l2, l3, r0, r1, r2, r3, rest @ ..] => {
                let span = take!(self.pair(u32_of(*l0, *l1, *l2, *l3), u32_of(*r0, *r1, *r2, *r3)));
                if !punct_char(*byte) {
                    return Err(format!(
                        "invalid punctuation byte 0x{byte:02x} in the answer"
                    ));
                }
                self.reader.rest = rest;
                return Ok(Some(Token::Punct {
                    ch: *byte as char,
                    joint: *joint == 1,
                    span,
                }));
            }
            [TAG_INPUT, h0, h1, h2, h3, rest @ ..] => {
                let handle = u32_of(*h0, *h1, *h2, *h3);
                let h = handle as usize;
                let input_spans = self.is_token.len();
                if h < FIRST_INPUT_HANDLE || h - FIRST_INPUT_HANDLE >= input_spans {
                    return Err(format!(
                        "reference to input token {handle} out of range (input has {input_spans} spans)"
                    ));
                }
                if !self.is_token[h - FIRST_INPUT_HANDLE] {
                    return Err(format!(
                        "reference to input span {handle}, which is a group's, in the answer"
                    ));
                }
                self.reader.rest = rest;
                return Ok(Some(Token::Input { handle }));
            }
            [TAG_OPEN, code, l0, l1, l2, l3, r0, r1, r2, r3, rest @ ..]
                if usize::from(*code) < DELIMITERS.len() =>
            {
                let span = take!(self.pair(u32_of(*l0, *l1, *l2, *l3), u32_of(*r0, *r1, *r2, *r3)));
                self.reader.rest = rest;
                self.depth += 1;
                return Ok(Some(Token::Open {
                    delim: DELIMITERS[usize::from(*code)],
                    span,
                }));
            }
            [tag @ (TAG_IDENT | TAG_RAW_IDENT | TAG_LITERAL), l0, l1, l2, l3, r0, r1, r2, r3, n0, n1, n2, n3, rest @ ..]
                if u32_of(*n0, *n1, *n2, *n3) as usize <= rest.len() =>
            {
                let span = take!(self.pair(u32_of(*l0, *l1, *l2, *l3), u32_of(*r0, *r1, *r2, *r3)));
                let (bytes, rest) = rest.split_at(u32_of(*n0, *n1, *n2, *n3) as usize);
                let Ok(text) = std::str::from_utf8(bytes) else {
                    let what = if *tag == TAG_LITERAL {
                        "literal"
                    } else {
                        "identifier"
                    };
                    return Err(format!("invalid UTF-8 in an answer {what}"));
                };
                let token = if *tag == TAG_LITERAL {
                    Token::Literal { text, span }
                } else {
                    take!(checked_ident(text, *tag == TAG_RAW_IDENT, span))
                };
                self.reader.rest = rest;
                return Ok(Some(token));
            }
            [TAG_CLOSE, rest @ ..] => {
                if self.depth == 0 {
                    return Err(format!(
                        "group close without open at byte {at} of the answer"
                    ));
                }
                self.reader.rest = rest;
                self.depth -= 1;
                return Ok(Some(Token::Close));
            }
            _ => {}
        }
        // The rest, and the fixed-size ones cut short or malformed, field by
        // field.
        let reader = &mut self.reader;
        let token = match take!(reader.u8()) {
            tag @ (TAG_IDENT | TAG_RAW_IDENT) => {
                let span = take!(reader.span());
                let text = take!(reader.text("identifier"));
                take!(checked_ident(text, tag == TAG_RAW_IDENT, span))
            }
            TAG_PUNCT => {
                let byte = take!(reader.u8());
                let joint = take!(reader.flag());
                let span = take!(reader.span());
                if !punct_char(byte) {
                    return Err(format!(
                        "invalid punctuation byte 0x{byte:02x} in the answer"
                    ));
                }
                Token::Punct {
                    ch: byte as char,
                    joint,
                    span,
                }
            }
            TAG_LITERAL => {
                let span = take!(reader.span());
                let text = take!(reader.text("literal"));
                Token::Literal { text, span }
            }
            TAG_OPEN => {
                let code = take!(reader.u8());
                let delim = match DELIMITERS.get(code as usize) {
                    Some(delim) => *delim,
                    None => return Err(format!("unknown delimiter {code} in the answer")),
                };
                let span = take!(reader.span());
                self.depth += 1;
                Token::Open { delim, span }
            }
            // A whole reference is read above.
            TAG_INPUT => return Err(reader.truncated()),
            TAG_SOURCE => {
                let text = take!(reader.text("source run"));
                if blank(text) {
                    return Err(format!("empty source run at byte {at} of the answer"));
                }
                Token::Source { text }
            }
            other => return Err(format!("unknown tag {other} at byte {at} of the answer")),
        };
        Ok(Some(token))
    }
}

/// Every record of an answer, validated as `Records` reads them.
#[cfg(test)]
pub(crate) fn decode<'a>(buf: &'a [u8], is_token: &[bool]) -> Result<Vec<Token<'a>>, String> {
    let mut records = take!(Records::new(buf, is_token));
    let mut tokens = Vec::new();
    while let Some(token) = take!(records.next()) {
        tokens.push(token);
    }
    Ok(tokens)
}

/// Whether `text` is empty or all whitespace.
fn blank(text: &str) -> bool {
    let mut chars = text.chars();
    loop {
        match chars.next() {
            Some(c) if c.is_whitespace() => {}
            Some(_) => return false,
            None => return true,
        }
    }
}

/// An answer's identifier record as a token, if `text` is one the compiler
/// takes.
#[inline(always)]
fn checked_ident(text: &str, raw: bool, span: SpanPair) -> Result<Token<'_>, String> {
    if !valid_ident(text, raw) {
        let prefix = if raw { "r#" } else { "" };
        return Err(format!(
            "invalid identifier `{prefix}{}` in the answer",
            text.escape_debug()
        ));
    }
    Ok(Token::Ident { text, raw, span })
}

/// Whether `Ident::new` (or `Ident::new_raw` when `raw`) accepts `text`.
/// Non-ASCII text only ever comes from input identifiers; its non-ASCII
/// characters are trusted, its ASCII ones checked. The loop is over bytes
/// (those of a non-ASCII character are all >= 0x80) and plain, because the
/// proc-macro is built without optimization. The words that are never raw
/// are the `NeverRaw` words of the engine's keyword table
/// (`cpp/tt/keywords.def`), which a test compares.
fn valid_ident(text: &str, raw: bool) -> bool {
    let bytes = text.as_bytes();
    if bytes.is_empty() || bytes[0].is_ascii_digit() {
        return false;
    }
    let mut i = 0;
    while i < bytes.len() {
        if !matches!(bytes[i], b'a'..=b'z' | b'A'..=b'Z' | b'0'..=b'9' | b'_' | 0x80..) {
            return false;
        }
        i += 1;
    }
    !(raw && matches!(text, "_" | "crate" | "self" | "super" | "Self"))
}

/// The token trees of one group level as they are built: single trees, and
/// whole streams where source runs were parsed.
struct Level {
    trees: Vec<TokenTree>,
    streams: Vec<TokenStream>,
}

impl Level {
    fn new() -> Level {
        Level {
            trees: Vec::new(),
            streams: Vec::new(),
        }
    }

    fn push_stream(&mut self, stream: TokenStream) {
        if !self.trees.is_empty() {
            let trees = std::mem::take(&mut self.trees);
            self.streams.push(stream_of(trees));
        }
        self.streams.push(stream);
    }

    fn finish(mut self) -> TokenStream {
        if self.streams.is_empty() {
            return stream_of(self.trees);
        }
        if !self.trees.is_empty() {
            self.streams.push(stream_of(self.trees));
        }
        if self.streams.len() == 1 {
            if let Some(stream) = self.streams.pop() {
                return stream;
            }
        }
        self.streams.into_iter().collect()
    }
}

/// The stream of `trees`. `collect` is generic code, built unoptimized with
/// this crate, which a group of one tree or none goes without.
fn stream_of(mut trees: Vec<TokenTree>) -> TokenStream {
    if trees.len() > 1 {
        return trees.into_iter().collect();
    }
    match trees.pop() {
        Some(tree) => TokenStream::from(tree),
        None => TokenStream::new(),
    }
}

/// Whether parsed tokens are spanned elsewhere than at the call site. rustc
/// spans them at the call site; an IDE's proc-macro server may give them
/// their offsets into the parsed text, which it would show as this crate's
/// source. `Span` has no equality on stable, so their debug forms compare:
/// they decide only whether to skip re-spanning that would change nothing.
/// The answer is the host's, the same for every expansion of the process,
/// and asked once. Skipping saves rustc about 0.43 M instructions an
/// expansion: re-spanning the runs of the benchmark's 500 enums (five
/// variants each) costs 215 M, 3.5% of the crate's check (cachegrind).
fn parsed_off_call_site() -> bool {
    static ANSWER: std::sync::OnceLock<bool> = std::sync::OnceLock::new();
    *ANSWER.get_or_init(probe_parsed_off_call_site)
}

fn probe_parsed_off_call_site() -> bool {
    let Ok(probe) = TokenStream::from_str("probe") else {
        return true;
    };
    let Some(tree) = probe.into_iter().next() else {
        return true;
    };
    format!("{:?}", tree.span()) != format!("{:?}", Span::call_site())
}

/// `stream` with every token and delimiter at `span`, through its groups.
fn respan(stream: TokenStream, span: Span) -> TokenStream {
    let mut trees = Vec::new();
    for mut tree in stream {
        if let TokenTree::Group(group) = &tree {
            tree = TokenTree::Group(Group::new(group.delimiter(), respan(group.stream(), span)));
        }
        tree.set_span(span);
        trees.push(tree);
    }
    trees.into_iter().collect()
}

/// What the input `handle` stands for.
fn origin(origins: &[Origin], handle: u32) -> Result<&Origin, String> {
    let h = handle as usize;
    if h >= FIRST_INPUT_HANDLE && h - FIRST_INPUT_HANDLE < origins.len() {
        Ok(&origins[h - FIRST_INPUT_HANDLE])
    } else {
        Err(format!("span handle {handle} out of range"))
    }
}

/// The spans the answer's handles stand for: the reserved ones, asked of the
/// compiler once per answer, and the input's.
struct Spans<'a> {
    /// The call site and the mixed site.
    reserved: [Span; FIRST_INPUT_HANDLE],
    origins: &'a [Origin],
    /// The last resolution handle each location handle was resolved at and
    /// the span that gave: `resolved_at` is a call into the compiler, and an
    /// answer resolves the same few pairs again and again (for the
    /// benchmark's enum of five variants, 9 calls instead of 53). Per
    /// location handle, 0 or the position after its pair in `made`; zeros,
    /// unlike `None`s, are allocated without a loop over the handles.
    last: Vec<u32>,
    made: Vec<(u32, Span)>,
}

impl Spans<'_> {
    /// The span a handle stands for.
    #[inline(always)]
    fn resolve(&self, handle: u32) -> Result<Span, String> {
        let h = handle as usize;
        if h < FIRST_INPUT_HANDLE {
            return Ok(self.reserved[h]);
        }
        Ok(match take!(origin(self.origins, handle)) {
            Origin::Token(tree) => tree.span(),
            Origin::Span(span) => *span,
        })
    }

    /// The span an output pair stands for: its location's, resolved where
    /// its resolution's names resolve.
    #[inline(always)]
    fn pair(&mut self, pair: &SpanPair) -> Result<Span, String> {
        let loc = take!(self.resolve(pair.loc));
        if pair.loc == pair.res {
            return Ok(loc);
        }
        // Both handles resolved above or below, so `pair.loc` indexes.
        let res = take!(self.resolve(pair.res));
        let last = self.last[pair.loc as usize] as usize;
        if last != 0 {
            let (at, span) = self.made[last - 1];
            if at == pair.res {
                return Ok(span);
            }
        }
        let span = loc.resolved_at(res);
        self.made.push((pair.res, span));
        if let Ok(after) = u32::try_from(self.made.len()) {
            self.last[pair.loc as usize] = after;
        }
        Ok(span)
    }
}

/// Builds the tokens of an answer as its records are read. `origins` are
/// what the input's handles stand for.
pub(crate) fn build(
    mut records: Records<'_, '_>,
    origins: &[Origin],
) -> Result<TokenStream, String> {
    let mut spans = Spans {
        reserved: [Span::call_site(), Span::mixed_site()],
        origins,
        last: vec![0; origins.len() + FIRST_INPUT_HANDLE],
        made: Vec::new(),
    };
    let mut open: Vec<(Delimiter, Span, Level)> = Vec::new();
    let mut current = Level::new();
    // Whether parsed runs need re-spanning, asked at the first run.
    let mut respan_runs = None;
    while let Some(token) = take!(records.next()) {
        let tree = match &token {
            Token::Ident {
                text,
                raw,
                span: pair,
            } => {
                let span = take!(spans.pair(pair));
                TokenTree::Ident(if *raw {
                    Ident::new_raw(text, span)
                } else {
                    Ident::new(text, span)
                })
            }
            Token::Punct {
                ch,
                joint,
                span: pair,
            } => {
                let spacing = if *joint {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(*ch, spacing);
                punct.set_span(take!(spans.pair(pair)));
                TokenTree::Punct(punct)
            }
            Token::Literal { text, span: pair } => {
                let Ok(mut literal) = Literal::from_str(text) else {
                    return Err(format!(
                        "invalid literal `{}` in the answer",
                        text.escape_debug()
                    ));
                };
                literal.set_span(take!(spans.pair(pair)));
                TokenTree::Literal(literal)
            }
            Token::Input { handle } => match take!(origin(origins, *handle)) {
                Origin::Token(tree) => tree.clone(),
                Origin::Span(_) => {
                    return Err(format!("reference to group span {} in the answer", *handle))
                }
            },
            Token::Source { text } => {
                let Ok(stream) = TokenStream::from_str(text) else {
                    return Err(format!(
                        "source run `{}` in the answer does not parse",
                        text.escape_debug()
                    ));
                };
                let respan_runs = *respan_runs.get_or_insert_with(parsed_off_call_site);
                current.push_stream(if respan_runs {
                    respan(stream, Span::call_site())
                } else {
                    stream
                });
                continue;
            }
            Token::Open { delim, span: pair } => {
                let span = take!(spans.pair(pair));
                open.push((*delim, span, std::mem::replace(&mut current, Level::new())));
                continue;
            }
            Token::Close => {
                let Some((delim, span, outer)) = open.pop() else {
                    return Err("group close without open in the answer".to_owned());
                };
                let inner = std::mem::replace(&mut current, outer);
                let mut group = Group::new(delim, inner.finish());
                group.set_span(span);
                TokenTree::Group(group)
            }
        };
        current.trees.push(tree);
    }
    if !open.is_empty() {
        return Err("unclosed group in the answer".to_owned());
    }
    let stream = current.finish();
    if stream.is_empty() {
        return Err("the engine answered no tokens".to_owned());
    }
    Ok(stream)
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Builds answer buffers record by record.
    #[derive(Default)]
    struct Answer(Vec<u8>);

    impl Answer {
        fn span(mut self, loc: u32, res: u32) -> Self {
            self.0.extend_from_slice(&loc.to_le_bytes());
            self.0.extend_from_slice(&res.to_le_bytes());
            self
        }
        fn text(mut self, text: &[u8]) -> Self {
            self.0.extend_from_slice(&(text.len() as u32).to_le_bytes());
            self.0.extend_from_slice(text);
            self
        }
        fn raw(mut self, bytes: &[u8]) -> Self {
            self.0.extend_from_slice(bytes);
            self
        }
        fn ident(self, text: &str, raw: bool, loc: u32, res: u32) -> Self {
            let tag = if raw { TAG_RAW_IDENT } else { TAG_IDENT };
            self.raw(&[tag]).span(loc, res).text(text.as_bytes())
        }
        fn punct(self, ch: u8, joint: bool) -> Self {
            self.raw(&[TAG_PUNCT, ch, u8::from(joint)]).span(0, 0)
        }
        fn literal(self, text: &str) -> Self {
            self.raw(&[TAG_LITERAL]).span(0, 0).text(text.as_bytes())
        }
        fn open(self, delim: u8) -> Self {
            self.raw(&[TAG_OPEN, delim]).span(0, 0)
        }
        fn close(self) -> Self {
            self.raw(&[TAG_CLOSE])
        }
        fn input(self, handle: u32) -> Self {
            self.raw(&[TAG_INPUT]).raw(&handle.to_le_bytes())
        }
        fn source(self, text: &str) -> Self {
            self.raw(&[TAG_SOURCE]).text(text.as_bytes())
        }
    }

    /// Input spans 2 and 3 are tokens', 4 a group's.
    const INPUT: [bool; 3] = [true, true, false];

    fn call_site() -> SpanPair {
        SpanPair { loc: 0, res: 0 }
    }

    #[test]
    fn decodes_every_record_kind() {
        let buf = Answer::default()
            .punct(b':', true)
            .punct(b':', false)
            .ident("core", false, 2, 1)
            .open(1)
            .ident("type", true, 0, 0)
            .literal("\"a\"")
            .open(3)
            .close()
            .close()
            .ident("π", false, 3, 3)
            .input(3)
            .source("a :: b")
            .0;
        let tokens = decode(&buf, &INPUT).unwrap();
        assert_eq!(
            tokens,
            [
                Token::Punct {
                    ch: ':',
                    joint: true,
                    span: call_site()
                },
                Token::Punct {
                    ch: ':',
                    joint: false,
                    span: call_site()
                },
                Token::Ident {
                    text: "core",
                    raw: false,
                    span: SpanPair { loc: 2, res: 1 }
                },
                Token::Open {
                    delim: Delimiter::Brace,
                    span: call_site()
                },
                Token::Ident {
                    text: "type",
                    raw: true,
                    span: call_site()
                },
                Token::Literal {
                    text: "\"a\"",
                    span: call_site()
                },
                Token::Open {
                    delim: Delimiter::None,
                    span: call_site()
                },
                Token::Close,
                Token::Close,
                Token::Ident {
                    text: "π",
                    raw: false,
                    span: SpanPair { loc: 3, res: 3 }
                },
                Token::Input { handle: 3 },
                Token::Source { text: "a :: b" },
            ]
        );
    }

    #[test]
    fn only_complete_balanced_prefixes_decode() {
        let records = [
            Answer::default().ident("a", false, 0, 0).0,
            Answer::default().punct(b'#', false).0,
            Answer::default().literal("1").0,
            Answer::default().open(0).0,
            Answer::default().close().0,
        ];
        let buf = records.concat();
        // Non-empty prefixes ending on a record boundary, except inside the
        // group.
        let mut good = vec![0];
        for record in &records {
            good.push(good.last().unwrap() + record.len());
        }
        good.remove(4);
        good.remove(0);
        for len in 0..=buf.len() {
            let result = decode(&buf[..len], &[]);
            assert_eq!(
                result.is_ok(),
                good.contains(&len),
                "prefix of {len} bytes: {result:?}"
            );
        }
    }

    #[test]
    fn malformed_answers_are_rejected() {
        let cases: [(&str, Vec<u8>, &str); 21] = [
            ("empty answer", vec![], "answered no tokens"),
            ("unknown tag", vec![8], "unknown tag 8"),
            (
                "close without open",
                Answer::default().close().0,
                "close without open",
            ),
            (
                "unclosed group",
                Answer::default().open(0).open(2).close().0,
                "1 unclosed",
            ),
            (
                "unknown delimiter",
                Answer::default().open(4).0,
                "unknown delimiter 4",
            ),
            (
                "span past the input",
                Answer::default().ident("a", false, 5, 5).0,
                "handle 5 out of range",
            ),
            (
                "resolution past the input",
                Answer::default().ident("a", false, 0, 9).0,
                "handle 9",
            ),
            (
                "punct resolved past the input",
                Answer::default().raw(&[TAG_PUNCT, b'+', 0]).span(0, 7).0,
                "handle 7 out of range",
            ),
            (
                "group located past the input",
                Answer::default().raw(&[TAG_OPEN, 0]).span(6, 0).close().0,
                "handle 6 out of range",
            ),
            (
                "invalid UTF-8",
                Answer::default()
                    .raw(&[TAG_IDENT])
                    .span(0, 0)
                    .text(&[0xff])
                    .0,
                "UTF-8",
            ),
            (
                "bad punct char",
                Answer::default().punct(b'a', false).0,
                "0x61",
            ),
            (
                "non-ASCII punct byte",
                Answer::default().punct(0xc3, false).0,
                "0xc3",
            ),
            (
                "bad spacing",
                Answer::default().raw(&[TAG_PUNCT, b'+', 2]).span(0, 0).0,
                "spacing",
            ),
            (
                "empty ident",
                Answer::default().ident("", false, 0, 0).0,
                "identifier ``",
            ),
            (
                "ident with a space",
                Answer::default().ident("a b", false, 0, 0).0,
                "`a b`",
            ),
            (
                "huge literal length",
                Answer::default()
                    .raw(&[TAG_LITERAL])
                    .span(0, 0)
                    .raw(&[0xff; 4])
                    .0,
                "truncated",
            ),
            (
                "reference to a group span",
                Answer::default().input(4).0,
                "span 4, which is a group's",
            ),
            (
                "reference past the input",
                Answer::default().input(5).0,
                "input token 5 out of range",
            ),
            (
                "reference to the call site",
                Answer::default().input(0).0,
                "input token 0 out of range",
            ),
            (
                "truncated reference",
                Answer::default().raw(&[TAG_INPUT, 2, 0]).0,
                "truncated",
            ),
            (
                "empty source run",
                Answer::default().ident("a", false, 0, 0).source(" ").0,
                "empty source run at byte 14",
            ),
        ];
        for (name, buf, expected) in cases {
            match decode(&buf, &INPUT) {
                Ok(tokens) => panic!("{name}: decoded {tokens:?}"),
                Err(error) => assert!(error.contains(expected), "{name}: {error}"),
            }
        }
    }

    #[test]
    fn identifier_rules() {
        let cases = [
            ("a", false, true),
            ("_", false, true),
            ("_a9", false, true),
            ("self", false, true),
            ("fn", true, true),
            ("é", false, true),
            ("_é9", true, true),
            ("é-é", false, false),
            ("", false, false),
            ("", true, false),
            ("9a", false, false),
            ("a-b", false, false),
            ("r#a", false, false),
            ("_", true, false),
            ("crate", true, false),
            ("self", true, false),
            ("super", true, false),
            ("Self", true, false),
        ];
        for (text, raw, valid) in cases {
            assert_eq!(valid_ident(text, raw), valid, "{text:?} raw={raw}");
        }
    }

    /// The tags, delimiter codes and first input handle are the engine's.
    #[test]
    fn wire_numbers_match_the_engine_table() {
        let table = include_str!("../cpp/ffi/wire.def");
        let tags = [
            ("Ident", TAG_IDENT),
            ("RawIdent", TAG_RAW_IDENT),
            ("Punct", TAG_PUNCT),
            ("Literal", TAG_LITERAL),
            ("Open", TAG_OPEN),
            ("Close", TAG_CLOSE),
            ("Input", TAG_INPUT),
            ("Source", TAG_SOURCE),
        ];
        let delims = [
            ("Paren", Delimiter::Parenthesis),
            ("Brace", Delimiter::Brace),
            ("Bracket", Delimiter::Bracket),
            ("None", Delimiter::None),
        ];
        let entry = |line: &str, prefix: &str| -> Option<(String, u8)> {
            let args = line.strip_prefix(prefix)?.strip_suffix(')')?;
            let (name, value) = args.split_once(", ")?;
            Some((name.to_owned(), value.parse().ok()?))
        };
        let (mut seen_tags, mut seen_delims, mut first_input) = (0, 0, None);
        for line in table.lines() {
            if let Some((name, value)) = entry(line, "QV_WIRE_TAG(") {
                let (_, tag) = tags.iter().find(|(n, _)| *n == name).expect(&name);
                assert_eq!(*tag, value, "tag {name}");
                seen_tags += 1;
            } else if let Some((name, value)) = entry(line, "QV_WIRE_DELIM(") {
                let (_, delim) = delims.iter().find(|(n, _)| *n == name).expect(&name);
                assert_eq!(delimiter_code(*delim), value, "delimiter {name}");
                assert_eq!(DELIMITERS[usize::from(value)], *delim, "delimiter {name}");
                seen_delims += 1;
            } else if let Some(value) = line.strip_prefix("QV_WIRE_FIRST_INPUT(") {
                first_input = value
                    .strip_suffix(')')
                    .and_then(|v| v.parse::<usize>().ok());
            }
        }
        assert_eq!((seen_tags, seen_delims), (tags.len(), delims.len()));
        assert_eq!(first_input, Some(FIRST_INPUT_HANDLE));
    }

    /// The characters a punct may carry are the engine's punctuation, and
    /// `'`, which the engine's lexer reads as the start of a lifetime but the
    /// wire carries as the joint punct before a lifetime's name.
    #[test]
    fn punct_characters_match_the_engine() {
        let header = include_str!("../cpp/tt/chars.hpp");
        let line = header
            .lines()
            .find(|l| l.contains("kPunctChars[] = \""))
            .expect("the punctuation line");
        let chars = line.split('"').nth(1).expect("a string");
        for byte in 0..=127u8 {
            assert_eq!(
                punct_char(byte),
                byte == b'\'' || chars.as_bytes().contains(&byte),
                "{:?}",
                char::from(byte)
            );
        }
    }

    /// The words that may never be raw are those of the engine's keyword
    /// table with the `NeverRaw` role; every other word of it may be raw.
    #[test]
    fn never_raw_words_match_the_engine_keyword_table() {
        let table = include_str!("../cpp/tt/keywords.def");
        let mut words = 0;
        for line in table.lines() {
            let Some(entry) = line.strip_prefix("QV_KEYWORD(\"") else {
                continue;
            };
            let (word, roles) = entry.split_once("\", ").expect("a keyword entry");
            assert_eq!(
                valid_ident(word, true),
                !roles.contains("NeverRaw"),
                "{word}: {roles}"
            );
            words += 1;
        }
        assert!(words > 50, "{words} keyword entries read");
    }
}
