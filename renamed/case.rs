//! Types derived through a dependency on quarvel under another name, `qv`.
//! The generated code names `::quarvel`; each crate's root declares
//! `extern crate qv as quarvel;`, which gives that name in every edition.
//! The types reach every kind of item the generated code names: sources and
//! `Option` sources, a `Path` shown by `{}`, `From`, transparent forwarding,
//! backtraces and inferred bounds. Items are named through a crate or
//! `super::`, so every edition reads this file alike.

use quarvel::Error;
use std::backtrace::Backtrace;
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

#[derive(Debug, Error)]
pub enum LoadError {
    #[error("cannot read {path}")]
    Read { path: PathBuf, source: io::Error },
    #[error(transparent)]
    Parse(#[from] ParseIntError),
    #[error("no value for `{key}`")]
    Missing {
        key: String,
        #[source]
        cause: Option<io::Error>,
    },
}

#[derive(Debug, Error)]
#[error("{value} is out of range")]
pub struct OutOfRange<T> {
    pub value: T,
}

#[derive(Debug, Error)]
#[error("write failed")]
pub struct WriteError {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

#[cfg(test)]
mod tests {
    use super::{LoadError, OutOfRange, WriteError};
    use std::error::Error;
    use std::io;

    #[test]
    fn derives_through_the_alias() {
        let read = LoadError::Read {
            path: "a/b.toml".into(),
            source: io::Error::other("gone"),
        };
        assert_eq!(read.to_string(), "cannot read a/b.toml");
        assert_eq!(read.source().unwrap().to_string(), "gone");

        let parse = LoadError::from("x".parse::<u8>().unwrap_err());
        assert_eq!(parse.to_string(), "invalid digit found in string");
        assert!(parse.source().is_none());

        let missing = LoadError::Missing {
            key: "port".into(),
            cause: None,
        };
        assert_eq!(missing.to_string(), "no value for `port`");
        assert!(missing.source().is_none());

        assert_eq!(OutOfRange { value: 300 }.to_string(), "300 is out of range");

        let write = WriteError::from(io::Error::other("full"));
        assert_eq!(write.source().unwrap().to_string(), "full");
        let _ = &write.backtrace;
    }
}
