//! Generated code raises no warning, neither from the compiler nor from
//! clippy's pedantic group, for every shape of input; the test command's
//! clippy run checks this file with these levels.

#![deny(warnings)]
#![deny(clippy::pedantic)]
#![deny(clippy::trait_duplication_in_bounds)]

use std::fmt;
use std::io;

mod error {
    pub use std::error::Error;
}
use std::path::PathBuf;

use quarvel::Error;

#[derive(Error, Debug)]
#[error("unit")]
pub struct Unit;

// A bound the item states is not inferred a second time.
#[derive(Error, Debug)]
#[error("{x} {y:?}")]
pub struct Stated<'a, T: std::fmt::Display + 'a, U>
where
    U: fmt::Debug,
{
    x: &'a T,
    y: U,
}

// A bound stated through a path that may name another trait is inferred
// again, under an allow.
#[derive(Error, Debug)]
#[error("{t} {u:?}")]
pub struct ViaModule<T: fmt::Display, U>
where
    U: fmt::Debug + Clone,
{
    t: T,
    u: U,
}

// A source and a transparent variant over one parameter bound it once.
#[derive(Error, Debug)]
pub enum SourceOrTransparent<E> {
    #[error("w")]
    Source(#[source] E),
    #[error(transparent)]
    Transparent(E),
}

// A source parameter the item bounds by the error trait: by its path, the
// inferred bound is left out; through a path that may name another trait, it
// is inferred again under an allow.
#[derive(Error, Debug)]
#[error("stated")]
pub struct StatedSource<E>
where
    E: std::error::Error,
{
    #[source]
    cause: E,
}

#[derive(Error, Debug)]
pub enum ViaErrorModule<E>
where
    E: error::Error + Clone,
{
    #[error("w")]
    Source(#[source] E),
    #[error(transparent)]
    Transparent(E),
}

#[derive(Error, Debug)]
#[error("{0} {1:?} {0:#x}")]
pub struct Tuple(u32, &'static str);

#[derive(Error, Debug)]
#[error("{code} {_hidden} {type} {path} {ptr:p} {}, {n}", .code + 1, n = self.code)]
pub struct Named {
    code: u32,
    _hidden: u8,
    r#type: u8,
    path: PathBuf,
    ptr: *const u8,
}

// Fields kept for `Debug` alone raise no "never read" warning: the generated
// `Display` binds every field.
#[derive(Error, Debug)]
pub enum DebugOnly {
    #[error("bad header")]
    BadHeader { found: u8 },
    #[error("tuple")]
    Tuple(u8),
}

#[derive(Error, Debug)]
#[error("wrapped")]
pub struct DebugOnlyStruct {
    inner: u8,
}

// Lints on the user's expressions are raised there, as in hand-written code:
// an expectation the clippy run does not meet fails it.
pub mod user_expressions {
    #![expect(clippy::arithmetic_side_effects, clippy::cast_possible_truncation)]

    #[derive(quarvel::Error, Debug)]
    #[error("{}% of {}", .used * 100 / .total, *.total as u8)]
    pub struct Usage {
        used: u32,
        total: u32,
    }
}

#[derive(Error, Debug)]
#[error("io failed")]
pub struct WithSource {
    #[source]
    cause: io::Error,
    _x: u8,
}

#[derive(Error, Debug)]
#[error(transparent)]
pub struct Transparent(#[from] io::Error);

#[derive(Error, Debug)]
#[error("optional {code}")]
pub struct OptionalSource {
    code: u8,
    source: Option<io::Error>,
}

#[derive(Error, Debug)]
#[error("borrowed {text}")]
pub struct Borrowed<'a> {
    text: &'a str,
}

#[derive(Error, Debug)]
pub enum Generic<'a, T: fmt::Debug, E> {
    #[error("value {value:?} {_tag}")]
    Value { value: T, _tag: &'a str },
    #[error(transparent)]
    Inner(E),
    #[error("from")]
    From(#[from] io::Error),
    #[error("{0}")]
    Text(&'a str),
    #[error("unit")]
    Unit,
}

fn show(code: &str, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "code {code}")
}

#[derive(Error, Debug)]
#[error(fmt = show)]
pub enum Formatted {
    Code(String),
    #[error("{_x}")]
    Other {
        _x: u8,
    },
}

#[derive(Error, Debug)]
pub enum Never {}

/// Marked backtrace fields are asserted in a function with the item's
/// generics, which the compiler and clippy see as well.
#[derive(Error, Debug)]
pub enum Traced<'a, T: fmt::Debug, const N: usize> {
    #[error("read")]
    Read(
        #[from] io::Error,
        #[backtrace] Option<std::backtrace::Backtrace>,
    ),
    #[error("shared {0:?}")]
    Shared([T; N], #[backtrace] &'a std::backtrace::Backtrace),
}

#[test]
fn displays() {
    let named = Named {
        code: 1,
        _hidden: 2,
        r#type: 3,
        path: PathBuf::from("p"),
        ptr: std::ptr::null(),
    };
    assert_eq!(named.to_string(), "1 2 3 p 0x0 2, 1");
    assert_eq!(Tuple(255, "a").to_string(), "255 \"a\" 0xff");
    assert_eq!(Formatted::Code("4".into()).to_string(), "code 4");
    assert_eq!(Formatted::Other { _x: 5 }.to_string(), "5");
    let g: Generic<'_, u8, Unit> = Generic::Value {
        value: 6,
        _tag: "t",
    };
    assert_eq!(g.to_string(), "value 6 t");
}
