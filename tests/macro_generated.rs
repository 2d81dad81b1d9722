//! Error types written by `macro_rules!` macros: `$crate` paths in format
//! arguments and field types, and fragments the macro passes in, reach the
//! derive as the macro's own tokens and must come back as themselves.
//! Attributes and their contents that a macro passes in as fragments reach
//! the derive inside invisible groups and mean what they mean written out.

#![cfg_attr(quarvel_request, feature(error_generic_member_access))]

use std::backtrace::Backtrace;
use std::error::Error as _;
use std::{fmt, io};

use quarvel::Error;

pub fn detail() -> &'static str {
    "detail"
}

#[derive(Debug)]
pub struct Leaf;

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("leaf")
    }
}

impl std::error::Error for Leaf {}

#[derive(Debug)]
pub struct Wrap<T>(pub T);

impl<T: fmt::Display> fmt::Display for Wrap<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "wrap {}", self.0)
    }
}

impl<T: fmt::Debug + fmt::Display> std::error::Error for Wrap<T> {}

macro_rules! errors {
    ($name:ident, $field:ty) => {
        #[derive(Debug, Error)]
        #[error("w {} {}", $crate::detail(), $crate::detail().len())]
        pub struct Args;

        #[derive(Debug, Error)]
        pub enum Roles<T: fmt::Debug + fmt::Display> {
            #[error("from")]
            From(#[from] $crate::Leaf),
            #[error("source {inner}")]
            Source {
                #[source]
                inner: $crate::Wrap<T>,
            },
            #[error("generic {0}")]
            Generic($crate::Wrap<T>),
        }

        #[derive(Debug, Error)]
        #[error("{} {inner}", stringify!($name))]
        pub struct $name {
            #[source]
            inner: $field,
        }
    };
}

errors!(Fragment, Wrap<u8>);

#[test]
fn crate_paths_in_format_arguments() {
    assert_eq!(Args.to_string(), "w detail 6");
}

#[test]
fn crate_paths_in_from_source_and_generic_fields() {
    let from: Roles<u8> = Leaf.into();
    assert_eq!(from.to_string(), "from");
    assert_eq!(from.source().unwrap().to_string(), "leaf");

    let source = Roles::Source { inner: Wrap(3u8) };
    assert_eq!(source.to_string(), "source wrap 3");
    assert_eq!(source.source().unwrap().to_string(), "wrap 3");

    assert_eq!(Roles::Generic(Wrap("g")).to_string(), "generic wrap g");
}

#[test]
fn fragment_types_and_names() {
    let e = Fragment { inner: Wrap(7) };
    assert_eq!(e.to_string(), "Fragment wrap 7");
    assert_eq!(e.source().unwrap().to_string(), "wrap 7");
}

/// A struct whose every attribute, the derive's too, is a `$m:meta` and every
/// field type a `$t:ty`.
macro_rules! meta_struct {
    ($(#[$sm:meta])* $name:ident { $($(#[$fm:meta])* $field:ident: $t:ty),* $(,)? }) => {
        $(#[$sm])*
        pub struct $name {
            $($(#[$fm])* $field: $t,)*
        }
    };
}

/// An enum with tuple variants that derives `Error` itself.
macro_rules! meta_enum {
    ($(#[$em:meta])* $name:ident { $($(#[$vm:meta])* $variant:ident($($(#[$fm:meta])* $t:ty),*),)* }) => {
        #[derive(Debug, Error)]
        $(#[$em])*
        pub enum $name {
            $($(#[$vm])* $variant($($(#[$fm])* $t),*),)*
        }
    };
}

/// Hands its fragments on as fragments: they arrive in two invisible groups.
macro_rules! meta_struct_twice {
    ($(#[$sm:meta])* $name:ident { $($(#[$fm:meta])* $field:ident: $t:ty),* $(,)? }) => {
        meta_struct! { $(#[$sm])* $name { $($(#[$fm])* $field: $t),* } }
    };
}

fn show_code(code: &u8, f: &mut fmt::Formatter) -> fmt::Result {
    write!(f, "code {code}")
}

meta_struct! {
    #[derive(Debug, Error)]
    #[error("read {path}")]
    MetaRead {
        path: String,
        #[source] cause: io::Error,
    }
}

meta_struct! {
    #[derive(Debug, Error)]
    #[error(transparent)]
    MetaForward {
        #[from] inner: Fragment,
    }
}

meta_struct_twice! {
    #[derive(Debug, Error)]
    #[error("twice {code}")]
    MetaTwice {
        code: u8,
        #[source] cause: Leaf,
        #[backtrace] trace: Option<Backtrace>,
    }
}

meta_enum! {
    MetaEnum {
        #[error("io {0}")]
        Io(#[from] io::Error, #[backtrace] Option<Backtrace>),
        #[error("leaf")]
        Leaf(#[source] Option<Leaf>),
        #[error("traced")]
        Traced(#[from] Leaf, Backtrace),
        #[error(fmt = show_code)]
        Shown(u8),
    }
}

/// The contents of `#[error(...)]` as literal, expression, token tree and
/// path fragments; the caller writes the derive.
macro_rules! error_pieces {
    (#[$derive:meta] $plain:literal, $format:literal, $arg:expr, $expr:expr, $transparent:expr, $tt:tt, $path:path, $fmt:expr) => {
        #[$derive]
        pub enum Pieces {
            #[error($plain)]
            Literal,
            #[error($expr)]
            Expr,
            #[error($format, $arg)]
            Arguments,
            #[error($transparent)]
            TransparentExpr(Fragment),
            #[error($tt)]
            TransparentTt(Fragment),
            #[error(fmt = $path)]
            Path(u8),
            #[error(fmt = $fmt)]
            PathExpr(u8),
        }
    };
}

error_pieces!(
    #[derive(Debug, Error)]
    "literal",
    "arg {}",
    1 + 2,
    "expr",
    transparent,
    transparent,
    show_code,
    crate::show_code
);

#[test]
fn helper_attributes_from_meta_fragments() {
    let e = MetaRead {
        path: "p".to_owned(),
        cause: io::Error::other("disk"),
    };
    assert_eq!(e.to_string(), "read p");
    assert_eq!(e.source().unwrap().to_string(), "disk");

    let e = MetaForward::from(Fragment { inner: Wrap(4) });
    assert_eq!(e.to_string(), "Fragment wrap 4");
    assert_eq!(e.source().unwrap().to_string(), "wrap 4");

    let e = MetaTwice {
        code: 3,
        trace: None,
        cause: Leaf,
    };
    assert_eq!(e.to_string(), "twice 3");
    assert_eq!(e.source().unwrap().to_string(), "leaf");

    let e = MetaEnum::from(io::Error::other("net"));
    assert_eq!(e.to_string(), "io net");
    assert_eq!(e.source().unwrap().to_string(), "net");
    assert!(
        matches!(e, MetaEnum::Io(_, Some(_))),
        "no backtrace captured: {e:?}"
    );
    let e = MetaEnum::Leaf(Some(Leaf));
    assert_eq!(e.to_string(), "leaf");
    assert_eq!(e.source().unwrap().to_string(), "leaf");
    assert!(MetaEnum::Leaf(None).source().is_none());
    let e = MetaEnum::from(Leaf);
    assert_eq!(e.to_string(), "traced");
    assert_eq!(e.source().unwrap().to_string(), "leaf");
    assert_eq!(MetaEnum::Shown(6).to_string(), "code 6");
}

#[cfg(quarvel_request)]
#[test]
fn backtrace_attribute_from_a_meta_fragment_is_provided() {
    let e = MetaEnum::Io(io::Error::other("net"), Some(Backtrace::force_capture()));
    assert!(std::error::request_ref::<Backtrace>(&e).is_some());
    let e = MetaEnum::Traced(Leaf, Backtrace::force_capture());
    assert!(std::error::request_ref::<Backtrace>(&e).is_some());
    let e = MetaTwice {
        code: 1,
        trace: Some(Backtrace::force_capture()),
        cause: Leaf,
    };
    assert!(std::error::request_ref::<Backtrace>(&e).is_some());
}

#[test]
fn error_attribute_contents_from_fragments() {
    let transparent = |e: Pieces| (e.to_string(), e.source().map(|s| s.to_string()));
    assert_eq!(Pieces::Literal.to_string(), "literal");
    assert_eq!(Pieces::Expr.to_string(), "expr");
    assert_eq!(Pieces::Arguments.to_string(), "arg 3");
    let want = ("Fragment wrap 8".to_owned(), Some("wrap 8".to_owned()));
    assert_eq!(
        transparent(Pieces::TransparentExpr(Fragment { inner: Wrap(8) })),
        want
    );
    assert_eq!(
        transparent(Pieces::TransparentTt(Fragment { inner: Wrap(8) })),
        want
    );
    assert_eq!(Pieces::Path(9).to_string(), "code 9");
    assert_eq!(Pieces::PathExpr(9).to_string(), "code 9");
}
