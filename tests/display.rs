//! The `Display` implementations the derive generates: formats, escapes,
//! arguments, field shorthand, `transparent`, `fmt = path`, inherited enum
//! formats and the bounds inferred for generic fields.

use std::fmt::{self, Display};
use std::io;
use std::path::{Path, PathBuf};

use quarvel::Error;

#[derive(Debug, Error)]
#[error("disk full")]
struct DiskFull;

#[derive(Debug, Error)]
#[error("")]
struct Silent;

#[derive(Debug, Error)]
#[error("{{literal}} and }} and {{{{")]
struct Escapes;

#[derive(Debug, Error)]
#[error("{} of {}, {1}/{0:?}", 2 + 1, "four")]
struct Positional;

#[derive(Debug, Error)]
#[error("{count} items, [{count:>4}] {label}", count = 3, label = "done")]
struct NamedArgs;

#[derive(Debug, Error)]
#[error("code {code} ({code:#x}) in {name:?}, {} {}", .code + 1, .name.len())]
struct Named {
    code: u32,
    name: String,
}

#[derive(Debug, Error)]
#[error("type {type}")]
struct Keyword {
    r#type: u8,
}

#[derive(Debug, Error)]
#[error("{0} then {1:?}")]
struct Pair(u8, &'static str);

#[derive(Debug, Error)]
#[error("reading {path} failed, also {borrowed}")]
struct ReadFailed<'a> {
    path: PathBuf,
    borrowed: &'a Path,
}

#[test]
fn formats() {
    let path = Path::new("conf/b.toml");
    let cases: [(String, &str); 9] = [
        (DiskFull.to_string(), "disk full"),
        (Silent.to_string(), ""),
        (Escapes.to_string(), "{literal} and } and {{"),
        (Positional.to_string(), "3 of four, four/3"),
        (NamedArgs.to_string(), "3 items, [   3] done"),
        (
            Named {
                code: 26,
                name: "x".to_owned(),
            }
            .to_string(),
            "code 26 (0x1a) in \"x\", 27 1",
        ),
        (Keyword { r#type: 5 }.to_string(), "type 5"),
        (Pair(7, "go").to_string(), "7 then \"go\""),
        (
            ReadFailed {
                path: PathBuf::from("data/a.txt"),
                borrowed: path,
            }
            .to_string(),
            "reading data/a.txt failed, also conf/b.toml",
        ),
    ];
    for (shown, want) in cases {
        assert_eq!(shown, want);
    }
}

#[derive(Debug, Error)]
#[error("inner {0}")]
struct Inner(u8);

#[derive(Debug, Error)]
#[error(transparent)]
struct Wrapper(Inner);

#[derive(Debug, Error)]
#[error(transparent)]
struct NamedWrapper {
    inner: io::Error,
}

#[derive(Debug, Error)]
enum Outer {
    #[error(transparent)]
    Inner(Inner),
    #[error(transparent)]
    Io { source: io::Error },
    #[error("plain")]
    Plain,
}

#[test]
fn transparent_forwards_to_the_field() {
    let io = || io::Error::other("io says no");
    assert_eq!(Wrapper(Inner(1)).to_string(), "inner 1");
    assert_eq!(NamedWrapper { inner: io() }.to_string(), "io says no");
    assert_eq!(Outer::Inner(Inner(2)).to_string(), "inner 2");
    assert_eq!(Outer::Io { source: io() }.to_string(), "io says no");
    assert_eq!(Outer::Plain.to_string(), "plain");
}

fn show_named(code: &u32, path: &String, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "named {code} {path}")
}

fn show_tuple(first: &u8, second: &char, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "tuple {first}{second}")
}

fn show_unit(f: &mut fmt::Formatter) -> fmt::Result {
    f.write_str("unit")
}

#[derive(Debug, Error)]
enum Formatted {
    #[error(fmt = show_named)]
    Named { code: u32, path: String },
    #[error(fmt = show_tuple)]
    Tuple(u8, char),
    #[error(fmt = show_unit)]
    Unit,
    #[error(fmt = Self::describe)]
    Method(i8),
}

impl Formatted {
    fn describe(value: &i8, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "method {value}")
    }
}

#[test]
fn fmt_path_receives_the_fields_and_the_formatter() {
    let cases = [
        (
            Formatted::Named {
                code: 4,
                path: "p".to_owned(),
            },
            "named 4 p",
        ),
        (Formatted::Tuple(5, 'x'), "tuple 5x"),
        (Formatted::Unit, "unit"),
        (Formatted::Method(-1), "method -1"),
    ];
    for (error, want) in cases {
        assert_eq!(error.to_string(), want);
    }
}

#[derive(Debug, Error)]
#[error("stage {0} failed")]
enum Stage {
    Parse(u8),
    Check(u16),
    #[error("stopped at {at}")]
    Stopped {
        at: u32,
    },
    #[error(transparent)]
    Other(Inner),
}

#[derive(Debug, Error)]
#[error(fmt = show_unit)]
enum AllUnit {
    First,
    Second,
}

#[test]
fn enum_level_attributes_reach_every_variant_without_its_own() {
    assert_eq!(Stage::Parse(1).to_string(), "stage 1 failed");
    assert_eq!(Stage::Check(300).to_string(), "stage 300 failed");
    assert_eq!(Stage::Stopped { at: 9 }.to_string(), "stopped at 9");
    assert_eq!(Stage::Other(Inner(5)).to_string(), "inner 5");
    assert_eq!(AllUnit::First.to_string(), "unit");
    assert_eq!(AllUnit::Second.to_string(), "unit");
}

#[derive(Debug, Error)]
enum Never {}

#[test]
fn enum_without_variants_has_display() {
    fn show(never: &Never) -> String {
        never.to_string()
    }
    let _: fn(&Never) -> String = show;
}

/// Displays but has no `Debug`: a display bound is all a field needs for
/// the generated `Display`.
struct OnlyDisplay;

impl Display for OnlyDisplay {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("only display")
    }
}

#[derive(Debug, Error)]
#[error("got {value} with {extra:?} and {count}")]
struct Got<T, U> {
    value: T,
    extra: U,
    count: usize,
}

#[derive(Debug, Error)]
enum Either<L, R> {
    #[error("left {0}, {0:?}")]
    Left(L),
    #[error(transparent)]
    Right(R),
    #[error("both {0:x}")]
    Hex(L),
}

#[derive(Debug, Error)]
#[error(transparent)]
struct Forward<T>(T);

/// The parameter sits behind a reference, in a tuple, an array and a slice:
/// each bound names the field's own type.
#[derive(Debug, Error)]
#[error("{x} {pair:?} {arr:?} {list:?}")]
struct Behind<'a, T> {
    x: &'a T,
    pair: (u8, T),
    arr: [T; 2],
    list: &'a [T],
}

/// `$t:ty` reaches the derive as an invisible group around the type.
macro_rules! through_macro {
    ($t:ty) => {
        #[derive(Debug, Error)]
        #[error("via macro {0}")]
        struct ThroughMacro<T>($t);
    };
}
through_macro!(T);

/// Placeholders read identifiers as Rust does: these behave like their ASCII
/// twins (a shorter field's name is no prefix, a generic field gets its
/// bound, a path displays).
#[derive(Debug, Error)]
#[error("{größe} {gr} {поле} in {путь}")]
struct Unicode<T> {
    gr: u8,
    größe: u16,
    поле: T,
    путь: PathBuf,
}

#[test]
fn unicode_placeholders() {
    let e = Unicode {
        gr: 1,
        größe: 2,
        поле: OnlyDisplay,
        путь: PathBuf::from("a/b"),
    };
    assert_eq!(e.to_string(), "2 1 only display in a/b");
}

#[test]
fn generic_fields_get_the_bounds_their_placeholders_need() {
    let behind = Behind {
        x: &5u8,
        pair: (1, 2),
        arr: [3, 4],
        list: &[6, 7],
    };
    assert_eq!(behind.to_string(), "5 (1, 2) [3, 4] [6, 7]");
    assert_eq!(
        ThroughMacro(OnlyDisplay).to_string(),
        "via macro only display"
    );

    // `Vec<u8>` has no `Display`: `extra` is only asked for `Debug`.
    let got = Got {
        value: OnlyDisplay,
        extra: vec![1u8],
        count: 2,
    };
    assert_eq!(got.to_string(), "got only display with [1] and 2");

    let left: Either<u8, Inner> = Either::Left(10);
    let right: Either<u8, Inner> = Either::Right(Inner(6));
    let hex: Either<u8, Inner> = Either::Hex(255);
    assert_eq!(left.to_string(), "left 10, 10");
    assert_eq!(right.to_string(), "inner 6");
    assert_eq!(hex.to_string(), "both ff");

    assert_eq!(Forward(OnlyDisplay).to_string(), "only display");
    assert_eq!(Forward(Inner(8)).to_string(), "inner 8");
    // The field formats with the caller's formatter, flags included.
    assert_eq!(format!("[{:>5}]", Forward(42u8)), "[   42]");
}

/// A source but no display attribute: no `Display` is generated, and this
/// hand-written one does not clash.
#[derive(Debug, Error)]
struct HandWritten {
    #[source]
    cause: Inner,
}

impl Display for HandWritten {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "by hand, caused by {}", self.cause)
    }
}

/// Not every variant is transparent and none has a format: no `Display`.
#[derive(Debug, Error)]
enum HandWrittenEnum {
    #[error(transparent)]
    Forwarded(Inner),
    Bare,
}

impl Display for HandWrittenEnum {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match self {
            HandWrittenEnum::Forwarded(inner) => write!(f, "by hand: {inner}"),
            HandWrittenEnum::Bare => f.write_str("by hand"),
        }
    }
}

#[test]
fn types_without_display_attributes_keep_their_own_display() {
    assert_eq!(
        HandWritten { cause: Inner(1) }.to_string(),
        "by hand, caused by inner 1"
    );
    assert_eq!(
        HandWrittenEnum::Forwarded(Inner(2)).to_string(),
        "by hand: inner 2"
    );
    assert_eq!(HandWrittenEnum::Bare.to_string(), "by hand");
}
