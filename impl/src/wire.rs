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

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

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

/// Characters `Punct::new` accepts.
const PUNCT_CHARS: &str = "=<>!~+-*/%^&|@.,;:#$?'";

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

impl Encoded {
    fn handle(&mut self, origin: Origin) -> Result<(), String> {
        let handle = u32::try_from(self.origins.len() + FIRST_INPUT_HANDLE)
            .map_err(|_| "too many tokens in the input".to_owned())?;
        self.is_token.push(matches!(origin, Origin::Token(_)));
        self.origins.push(origin);
        self.bytes.extend_from_slice(&handle.to_le_bytes());
        Ok(())
    }

    fn text(&mut self, text: &str) -> Result<(), String> {
        let len = u32::try_from(text.len()).map_err(|_| "input token too long".to_owned())?;
        self.bytes.extend_from_slice(&len.to_le_bytes());
        self.bytes.extend_from_slice(text.as_bytes());
        Ok(())
    }
}

/// Serializes the derive input.
pub(crate) fn encode(input: TokenStream) -> Result<Encoded, String> {
    let mut out = Encoded {
        bytes: Vec::new(),
        origins: Vec::new(),
        is_token: Vec::new(),
    };
    let mut stack = vec![input.into_iter()];
    while let Some(iter) = stack.last_mut() {
        let Some(tree) = iter.next() else {
            stack.pop();
            if !stack.is_empty() {
                out.bytes.push(TAG_CLOSE);
            }
            continue;
        };
        match tree {
            TokenTree::Ident(ref ident) => {
                let text = ident.to_string();
                let (tag, text) = match text.strip_prefix("r#") {
                    Some(bare) => (TAG_RAW_IDENT, bare),
                    None => (TAG_IDENT, text.as_str()),
                };
                out.bytes.push(tag);
                out.handle(Origin::Token(tree.clone()))?;
                out.text(text)?;
            }
            TokenTree::Punct(ref punct) => {
                let ch = u8::try_from(punct.as_char()).map_err(|_| {
                    format!("non-ASCII punctuation {:?} in the input", punct.as_char())
                })?;
                out.bytes.push(TAG_PUNCT);
                out.bytes.push(ch);
                out.bytes.push(u8::from(punct.spacing() == Spacing::Joint));
                out.handle(Origin::Token(tree))?;
            }
            TokenTree::Literal(ref literal) => {
                let text = literal.to_string();
                out.bytes.push(TAG_LITERAL);
                out.handle(Origin::Token(tree))?;
                out.text(&text)?;
            }
            TokenTree::Group(group) => {
                out.bytes.push(TAG_OPEN);
                out.bytes.push(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                out.handle(Origin::Span(group.span()))?;
                out.handle(Origin::Span(group.span_open()))?;
                out.handle(Origin::Span(group.span_close()))?;
                stack.push(group.stream().into_iter());
            }
        }
    }
    Ok(out)
}

/// An output span: where it is reported and where its names resolve.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub(crate) struct SpanPair {
    pub(crate) loc: u32,
    pub(crate) res: u32,
}

/// One validated output record.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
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

struct Reader<'a> {
    buf: &'a [u8],
    pos: usize,
}

impl<'a> Reader<'a> {
    fn bytes(&mut self, n: usize) -> Result<&'a [u8], String> {
        let end = self.pos.checked_add(n).filter(|&end| end <= self.buf.len());
        let Some(end) = end else {
            return Err(format!("answer truncated at byte {}", self.buf.len()));
        };
        let bytes = &self.buf[self.pos..end];
        self.pos = end;
        Ok(bytes)
    }

    fn u8(&mut self) -> Result<u8, String> {
        Ok(self.bytes(1)?[0])
    }

    fn u32(&mut self) -> Result<u32, String> {
        let mut le = [0; 4];
        le.copy_from_slice(self.bytes(4)?);
        Ok(u32::from_le_bytes(le))
    }

    fn flag(&mut self) -> Result<bool, String> {
        match self.u8()? {
            0 => Ok(false),
            1 => Ok(true),
            other => Err(format!("bad spacing byte {other} in the answer")),
        }
    }

    fn text(&mut self, what: &str) -> Result<&'a str, String> {
        let len = self.u32()?;
        let len = usize::try_from(len).map_err(|_| format!("{what} length {len} too large"))?;
        std::str::from_utf8(self.bytes(len)?)
            .map_err(|_| format!("invalid UTF-8 in an answer {what}"))
    }
}

/// Parses and validates the engine's answer. `is_token` has one entry per
/// input span, true for the spans of input tokens; every span handle must
/// refer to an input span or to a reserved span, every reference to an input
/// token. A successful result builds into tokens without panicking.
pub(crate) fn decode<'a>(buf: &'a [u8], is_token: &[bool]) -> Result<Vec<Token<'a>>, String> {
    if buf.is_empty() {
        return Err("the engine answered no tokens".to_owned());
    }
    let input_spans = is_token.len();
    let mut reader = Reader { buf, pos: 0 };
    let mut tokens = Vec::new();
    let mut depth = 0usize;
    let span = |reader: &mut Reader<'_>| -> Result<SpanPair, String> {
        let mut handle = || {
            let h = reader.u32()?;
            let in_range = usize::try_from(h)
                .is_ok_and(|h| h < input_spans.saturating_add(FIRST_INPUT_HANDLE));
            if in_range {
                Ok(h)
            } else {
                Err(format!(
                    "span handle {h} out of range (input has {input_spans} spans)"
                ))
            }
        };
        let loc = handle()?;
        let res = handle()?;
        Ok(SpanPair { loc, res })
    };
    while reader.pos < buf.len() {
        let at = reader.pos;
        let token = match reader.u8()? {
            tag @ (TAG_IDENT | TAG_RAW_IDENT) => {
                let raw = tag == TAG_RAW_IDENT;
                let span = span(&mut reader)?;
                let text = reader.text("identifier")?;
                if !valid_ident(text, raw) {
                    let prefix = if raw { "r#" } else { "" };
                    return Err(format!(
                        "invalid identifier `{prefix}{}` in the answer",
                        text.escape_debug()
                    ));
                }
                Token::Ident { text, raw, span }
            }
            TAG_PUNCT => {
                let byte = reader.u8()?;
                let joint = reader.flag()?;
                let span = span(&mut reader)?;
                let ch = char::from(byte);
                if !byte.is_ascii() || !PUNCT_CHARS.contains(ch) {
                    return Err(format!(
                        "invalid punctuation byte 0x{byte:02x} in the answer"
                    ));
                }
                Token::Punct { ch, joint, span }
            }
            TAG_LITERAL => {
                let span = span(&mut reader)?;
                let text = reader.text("literal")?;
                Token::Literal { text, span }
            }
            TAG_OPEN => {
                let delim = match reader.u8()? {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    other => return Err(format!("unknown delimiter {other} in the answer")),
                };
                let span = span(&mut reader)?;
                depth += 1;
                Token::Open { delim, span }
            }
            TAG_CLOSE => {
                depth = depth.checked_sub(1).ok_or_else(|| {
                    format!("group close without open at byte {at} of the answer")
                })?;
                Token::Close
            }
            TAG_INPUT => {
                let handle = reader.u32()?;
                let index = usize::try_from(handle)
                    .ok()
                    .and_then(|h| h.checked_sub(FIRST_INPUT_HANDLE));
                match index.and_then(|i| is_token.get(i)) {
                    Some(true) => Token::Input { handle },
                    Some(false) => {
                        return Err(format!(
                            "reference to input span {handle}, which is a group's, in the answer"
                        ))
                    }
                    None => {
                        return Err(format!(
                            "reference to input token {handle} out of range (input has {input_spans} spans)"
                        ))
                    }
                }
            }
            TAG_SOURCE => {
                let text = reader.text("source run")?;
                if text.trim().is_empty() {
                    return Err(format!("empty source run at byte {at} of the answer"));
                }
                Token::Source { text }
            }
            other => return Err(format!("unknown tag {other} at byte {at} of the answer")),
        };
        tokens.push(token);
    }
    if depth != 0 {
        return Err(format!("{depth} unclosed group(s) in the answer"));
    }
    Ok(tokens)
}

/// Whether `Ident::new` (or `Ident::new_raw` when `raw`) accepts `text`.
/// Non-ASCII text only ever comes from input identifiers; its non-ASCII
/// characters are trusted, its ASCII ones checked.
fn valid_ident(text: &str, raw: bool) -> bool {
    let mut chars = text.chars();
    let Some(first) = chars.next() else {
        return false;
    };
    let continues = |c: char| !c.is_ascii() || c == '_' || c.is_ascii_alphanumeric();
    if first.is_ascii_digit() || !continues(first) || !chars.all(continues) {
        return false;
    }
    !(raw && matches!(text, "_" | "crate" | "self" | "super" | "Self"))
}

/// The token trees of one group level as they are built: single trees, and
/// whole streams where source runs were parsed.
#[derive(Default)]
struct Level {
    trees: Vec<TokenTree>,
    streams: Vec<TokenStream>,
}

impl Level {
    fn push_stream(&mut self, stream: TokenStream) {
        if !self.trees.is_empty() {
            self.streams.push(self.trees.drain(..).collect());
        }
        self.streams.push(stream);
    }

    fn finish(mut self) -> TokenStream {
        if self.streams.is_empty() {
            return self.trees.into_iter().collect();
        }
        if !self.trees.is_empty() {
            self.streams.push(self.trees.into_iter().collect());
        }
        self.streams.into_iter().collect()
    }
}

/// Builds the tokens of a decoded answer. `origins` are what the input's
/// handles stand for.
pub(crate) fn build(tokens: &[Token<'_>], origins: &[Origin]) -> Result<TokenStream, String> {
    let origin = |handle: u32| -> Result<&Origin, String> {
        usize::try_from(handle)
            .ok()
            .and_then(|h| h.checked_sub(FIRST_INPUT_HANDLE))
            .and_then(|h| origins.get(h))
            .ok_or_else(|| format!("span handle {handle} out of range"))
    };
    let resolve = |handle: u32| -> Result<Span, String> {
        match handle {
            0 => Ok(Span::call_site()),
            1 => Ok(Span::mixed_site()),
            h => Ok(match origin(h)? {
                Origin::Token(tree) => tree.span(),
                Origin::Span(span) => *span,
            }),
        }
    };
    let span = |pair: SpanPair| -> Result<Span, String> {
        let loc = resolve(pair.loc)?;
        if pair.loc == pair.res {
            Ok(loc)
        } else {
            Ok(loc.resolved_at(resolve(pair.res)?))
        }
    };

    let mut open: Vec<(Delimiter, Span, Level)> = Vec::new();
    let mut current = Level::default();
    for token in tokens {
        let tree = match *token {
            Token::Ident {
                text,
                raw,
                span: pair,
            } => {
                let span = span(pair)?;
                TokenTree::Ident(if raw {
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
                let spacing = if joint {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let mut punct = Punct::new(ch, spacing);
                punct.set_span(span(pair)?);
                TokenTree::Punct(punct)
            }
            Token::Literal { text, span: pair } => {
                let mut literal = text.parse::<Literal>().map_err(|_| {
                    format!("invalid literal `{}` in the answer", text.escape_debug())
                })?;
                literal.set_span(span(pair)?);
                TokenTree::Literal(literal)
            }
            Token::Input { handle } => match origin(handle)? {
                Origin::Token(tree) => tree.clone(),
                Origin::Span(_) => {
                    return Err(format!("reference to group span {handle} in the answer"))
                }
            },
            Token::Source { text } => {
                let stream = text.parse::<TokenStream>().map_err(|_| {
                    format!(
                        "source run `{}` in the answer does not parse",
                        text.escape_debug()
                    )
                })?;
                current.push_stream(stream);
                continue;
            }
            Token::Open { delim, span: pair } => {
                open.push((delim, span(pair)?, std::mem::take(&mut current)));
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
        let cases: [(&str, Vec<u8>, &str); 19] = [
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
}
