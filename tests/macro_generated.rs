//! Error types written by `macro_rules!` macros: `$crate` paths in format
//! arguments and field types, and fragments the macro passes in, reach the
//! derive as the macro's own tokens and must come back as themselves.

use std::error::Error as _;
use std::fmt;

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
