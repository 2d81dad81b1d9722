//! A macro written in edition 2015 that derives, for the cases of every
//! edition: the derive's output must work whatever edition the tokens it
//! is placed at come from.

extern crate quarvel;

#[doc(hidden)]
pub use quarvel::Error;

/// Writes `From2015`, an error converted from `std::fmt::Error`, and
/// `Kind2015`, whose variants forward to it through `transparent` written
/// by the caller and by this macro, or hold a `source` of type `$leaf` and a
/// backtrace.
#[macro_export]
macro_rules! errors_2015 {
    ($transparent:ident, $leaf:ty) => {
        #[derive(Debug, $crate::Error)]
        #[error("from 2015")]
        pub struct From2015(#[from] ::std::fmt::Error);

        #[derive(Debug, $crate::Error)]
        pub enum Kind2015 {
            #[error($transparent)]
            Caller(From2015),
            #[error(transparent)]
            Body(From2015),
            #[error("source")]
            Source {
                source: $leaf,
                backtrace: ::std::backtrace::Backtrace,
            },
        }
    };
}
