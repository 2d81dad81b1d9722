//! Format strings of `#[error("...")]`: fields named in placeholders, the
//! formatting traits their format specs select, and explicit arguments beside them.

use quarvel::Error;

#[derive(Debug, Error)]
#[error(
    "bad header {found:?} at {offset}, expected {expected:#x}",
    expected = 0x7f
)]
struct Header {
    found: u8,
    offset: usize,
}

#[derive(Debug, Error)]
#[error("{0} then {1:?} then {0}")]
struct Pair(&'static str, &'static str);

#[derive(Debug, Error)]
#[error(
    "[{name:>8}] [{name:<4}] [{count:03}] {count:#x} {count:#o} {count:#b} {ratio:e} {ratio:E}"
)]
struct FormatSpecs {
    name: &'static str,
    count: u32,
    ratio: f64,
}

// A user argument takes the placeholder's name, raw or not; the field stays
// reachable through `.field`.
#[derive(Debug, Error)]
#[error("{type} beside {}", .r#type, r#type = "explicit")]
struct Shadowed {
    r#type: &'static str,
}

#[derive(Debug, Error)]
#[error("{type}:{fn:?}")]
struct Raw {
    r#type: &'static str,
    r#fn: u8,
}

#[derive(Debug, Error)]
#[error("{code} ({code:?}) and {} {message}", .code, code = .code * 10)]
struct Argument {
    code: u32,
    message: &'static str,
}

#[derive(Debug, Error)]
#[error("{} of {}: {}", .0.1, .1, .0.0.len())]
struct Dotted((&'static str, u8), u8);

#[derive(Debug, Error)]
#[error("{self:?}")]
struct ShowsItself {
    code: u8,
}

#[derive(Debug, Error)]
#[error("{{code}} is {code}, {{{code}}}, {}", "positional")]
struct Escapes {
    code: u8,
}

// A placeholder may spell a raw field with `r#`, and take a width from an
// argument; a field shown both through `{}` and `{:?}` is one field.
#[derive(Debug, Error)]
#[error("{r#type} {r#fn:?} [{name:>w$}] {path} {path:?}", w = 6)]
struct Mixed {
    r#type: &'static str,
    r#fn: u8,
    name: &'static str,
    path: std::path::PathBuf,
}

// Positional fields named out of order, one left out, and a bare field name
// in the arguments, which names the field as `.code` does.
#[derive(Debug, Error)]
#[error("{2}-{0}")]
struct Gap(u8, u8, u8);

#[derive(Debug, Error)]
#[error("{} {}", code, .code)]
struct BareArgument {
    code: u8,
}

#[derive(Debug, Error)]
enum Request {
    #[error("timeout after {0}s (attempt {1:?})")]
    Timeout(u64, u8),
    #[error("status {status} for {url:?}")]
    Status { status: u16, url: String },
    #[error("cancelled")]
    Cancelled,
}

#[test]
fn placeholders_name_fields() {
    let shown = [
        Header {
            found: 3,
            offset: 12,
        }
        .to_string(),
        Pair("a", "b").to_string(),
        FormatSpecs {
            name: "key",
            count: 10,
            ratio: 1500.0,
        }
        .to_string(),
        Shadowed { r#type: "field" }.to_string(),
        Raw {
            r#type: "io",
            r#fn: 2,
        }
        .to_string(),
        Argument {
            code: 4,
            message: "lost",
        }
        .to_string(),
        Dotted(("abc", 7), 9).to_string(),
        ShowsItself { code: 1 }.to_string(),
        Escapes { code: 5 }.to_string(),
        Request::Timeout(30, 2).to_string(),
        Request::Status {
            status: 404,
            url: "/x".to_owned(),
        }
        .to_string(),
        Request::Cancelled.to_string(),
        Mixed {
            r#type: "io",
            r#fn: 2,
            name: "key",
            path: "a/b".into(),
        }
        .to_string(),
        Gap(1, 2, 3).to_string(),
        BareArgument { code: 7 }.to_string(),
    ];
    let expected = [
        "bad header 3 at 12, expected 0x7f",
        "a then \"b\" then a",
        "[     key] [key ] [010] 0xa 0o12 0b1010 1.5e3 1.5E3",
        "explicit beside field",
        "io:2",
        "40 (40) and 4 lost",
        "7 of 9: 3",
        "ShowsItself { code: 1 }",
        "{code} is 5, {5}, positional",
        "timeout after 30s (attempt 2)",
        "status 404 for \"/x\"",
        "cancelled",
        "io 2 [   key] a/b \"a/b\"",
        "3-1",
        "7 7",
    ];
    assert_eq!(shown, expected);
}

#[derive(Debug, Error)]
#[error("{ptr:p}")]
struct Pointer {
    ptr: &'static u8,
}

#[test]
fn pointer_placeholder_shows_the_address_of_the_referenced_value() {
    static BYTE: u8 = 0;
    assert_eq!(Pointer { ptr: &BYTE }.to_string(), format!("{:p}", &BYTE));
}

// The where clause asks of each type parameter exactly the traits its fields'
// placeholders use, so types without `Display` still format through `{:?}`.
#[derive(Debug, Error)]
#[error("{value:?} in {context}")]
struct Generic<T, C> {
    value: T,
    context: C,
}

#[derive(Debug)]
struct OnlyDebug;

// `}` is the fill character here: the trait is `Debug`, not `Display`.
#[derive(Debug, Error)]
#[error("[{0:}>12?}]")]
struct Filled<T>(T);

// An unsized last field is formatted through its reference.
#[derive(Debug, Error)]
#[error("{n}: {tail:?}")]
struct Tail<T: ?Sized> {
    n: u8,
    tail: T,
}

#[test]
fn generic_fields_are_bound_by_their_placeholders() {
    let tail: &Tail<[u8]> = &Tail { n: 1, tail: [2, 3] };
    assert_eq!(tail.to_string(), "1: [2, 3]");
    assert_eq!(Filled(OnlyDebug).to_string(), "[OnlyDebug]");
    assert_eq!(Filled(5u8).to_string(), "[}}}}}}}}}}}5]");
    let error = Generic {
        value: OnlyDebug,
        context: "setup",
    };
    assert_eq!(error.to_string(), "OnlyDebug in setup");
    let error = Generic {
        value: [1, 2],
        context: 3,
    };
    assert_eq!(error.to_string(), "[1, 2] in 3");
}

// A rewritten format string goes back as a literal that holds the same text
// with the characters the compiler lints or refuses in a literal (bidi
// controls above all, denied by default) escaped, so no lint fires.
#[deny(warnings)]
mod special_characters {
    use quarvel::Error;

    #[derive(Debug, Error)]
    #[error("plain \u{2068}x\u{2069}")]
    pub struct Isolates;

    #[derive(Debug, Error)]
    #[error("\u{202E}abc {0}")]
    pub struct Override(pub u8);

    #[derive(Debug, Error)]
    pub enum Every {
        #[error("{0}: \u{202A}\u{202B}\u{202C}\u{202D}\u{202E}\u{2066}\u{2067}\u{2068}\u{2069}")]
        Bidi(u8),
        #[error(
            "{code:?} \u{200E}\u{200F}\u{61C} \u{200B}\u{2060}\u{FEFF}\u{AD} \u{2028}\u{2029}"
        )]
        Invisible { code: u8 },
        #[error("\u{1B}[1m{0}\u{7F}\u{85} \r\n\t\0 \\ \" é 𝄞")]
        Controls(&'static str),
    }
}

#[test]
fn rewritten_literals_keep_special_characters() {
    use special_characters::{Every, Isolates, Override};
    let cases = [
        (Isolates.to_string(), "plain \u{2068}x\u{2069}"),
        (Override(7).to_string(), "\u{202E}abc 7"),
        (
            Every::Bidi(1).to_string(),
            "1: \u{202A}\u{202B}\u{202C}\u{202D}\u{202E}\u{2066}\u{2067}\u{2068}\u{2069}",
        ),
        (
            Every::Invisible { code: 2 }.to_string(),
            "2 \u{200E}\u{200F}\u{61C} \u{200B}\u{2060}\u{FEFF}\u{AD} \u{2028}\u{2029}",
        ),
        (
            Every::Controls("bold").to_string(),
            "\u{1B}[1mbold\u{7F}\u{85} \r\n\t\0 \\ \" é 𝄞",
        ),
    ];
    for (shown, expected) in cases {
        assert_eq!(shown, expected);
    }
}
