//! Errors with backtrace fields, derived in a crate that enables no feature:
//! it builds and documents unchanged on stable and nightly compilers, and
//! where the compiler has the request API the backtraces are offered
//! through it.

use std::backtrace::Backtrace;
use std::io;

use quarvel::Error;

/// A read that failed, with the backtrace of the conversion.
#[derive(Debug, Error)]
#[error("read failed")]
pub struct ReadError {
    #[from]
    pub source: io::Error,
    pub backtrace: Backtrace,
}

/// Loading fails by reading or by parsing.
#[derive(Debug, Error)]
pub enum LoadError {
    /// The request goes to the read error, whose backtrace it finds.
    #[error("cannot load")]
    Read(
        #[from]
        #[backtrace]
        ReadError,
    ),
    /// A parse error with a backtrace of its own, if one was taken.
    #[error("parse error at line {line}")]
    Parse {
        line: usize,
        #[backtrace]
        backtrace: Option<Backtrace>,
    },
}
