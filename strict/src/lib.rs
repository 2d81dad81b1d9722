//! Errors of every shape derived in a crate that forbids the lints whose
//! `#[allow]` generated code could carry, denies the strict ones and has no
//! prelude. A `forbid` rejects an inner `#[allow]` of its lint, so each item
//! here builds only if its generated code allows none of them; the clippy
//! run of the test command checks clippy's.

#![no_implicit_prelude]
#![forbid(
    unused_qualifications,
    deprecated,
    unused_variables,
    non_snake_case,
    dead_code,
    unsafe_code
)]
#![forbid(
    clippy::used_underscore_binding,
    clippy::redundant_field_names,
    clippy::needless_lifetimes,
    clippy::elidable_lifetime_names
)]
#![deny(
    warnings,
    missing_docs,
    unused_lifetimes,
    unused_results,
    clippy::pedantic
)]

use ::quarvel::Error;
use ::std::backtrace::Backtrace;
use ::std::convert::From;
use ::std::fmt::Debug;
use ::std::fmt::Display;
use ::std::io;
use ::std::marker::{Send, Sync};

/// Another crate's type named like a backtrace, found by its name.
pub mod other {
    /// Not a backtrace.
    #[derive(Debug, Default)]
    pub struct Backtrace;
}

/// Fields read by name, by position, through arguments and through `self`.
#[derive(Debug, Error)]
#[error("{code} {hidden} {} {n}", code, n = self.code)]
pub struct Named {
    code: u32,
    hidden: u8,
    #[source]
    cause: io::Error,
    backtrace: Backtrace,
}

/// Fields inside the arguments' expressions.
#[derive(Debug, Error)]
#[error("{} of {}", .used.saturating_mul(100), .total)]
pub struct Usage {
    used: u32,
    total: u32,
}

/// Positional fields.
#[derive(Debug, Error)]
#[error("{0} {1:?}")]
pub struct Tuple(u8, &'static str);

/// A transparent struct with a conversion.
#[derive(Debug, Error)]
#[error(transparent)]
pub struct Transparent(#[from] io::Error);

/// A where clause that names `Self`, on an item with a backtrace field.
#[derive(Debug, Error)]
#[error("generic {t}")]
pub struct SelfBound<T>
where
    Self: Send,
{
    t: T,
    #[backtrace]
    bt: Backtrace,
}

/// A lifetime that only a field uses, beside a boxed backtrace.
#[derive(Debug, Error)]
#[error("borrowed {r}")]
pub struct Borrowed<'a> {
    r: &'a str,
    #[backtrace]
    bt: ::std::boxed::Box<Backtrace>,
}

/// A field found by its type's name that holds no backtrace.
#[derive(Debug, Error)]
#[error("other")]
pub struct Other {
    backtrace: other::Backtrace,
}

/// Every kind of variant.
#[derive(Debug, Error)]
pub enum Kind<'a, T: Debug + Display> {
    /// A unit variant.
    #[error("unit")]
    Unit,
    /// A conversion with a captured backtrace.
    #[error("io {source}")]
    Io {
        /// The cause.
        #[from]
        source: io::Error,
        /// Where it was converted.
        backtrace: Backtrace,
    },
    /// A transparent variant.
    #[error(transparent)]
    Inner(::std::boxed::Box<dyn ::std::error::Error + Send + Sync>),
    /// Borrowed and generic fields.
    #[error("{0} {_1} {2}", _1 = 1)]
    Fields(
        &'a str,
        #[backtrace] ::std::option::Option<&'a Backtrace>,
        T,
    ),
    /// A generic field.
    #[error("t {t} {}", ::std::string::ToString::to_string(.t).len())]
    Generic {
        /// The field.
        t: T,
        /// Not a backtrace.
        backtrace: other::Backtrace,
    },
}

/// Builds every item, so that nothing is dead.
///
/// # Errors
///
/// Always, with the last of them.
pub fn all(text: &str) -> ::std::result::Result<(), Kind<'_, u8>> {
    let _ = Named {
        code: 1,
        hidden: 2,
        cause: io::Error::other("x"),
        backtrace: Backtrace::capture(),
    };
    let _ = Tuple(1, "t");
    let _ = Transparent::from(io::Error::other("x"));
    let _ = SelfBound {
        t: 1,
        bt: Backtrace::capture(),
    };
    let _ = Borrowed {
        r: text,
        bt: ::std::boxed::Box::new(Backtrace::capture()),
    };
    let _ = Other {
        backtrace: other::Backtrace,
    };
    let _ = Kind::<u8>::Unit;
    let _ = Kind::<u8>::Inner(::std::boxed::Box::new(io::Error::other("x")));
    let _ = Kind::Fields(text, ::std::option::Option::None, 1);
    let _ = Kind::Generic {
        t: 1,
        backtrace: other::Backtrace,
    };
    ::std::result::Result::Err(Kind::from(io::Error::other("x")))
}
