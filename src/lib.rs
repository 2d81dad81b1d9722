//! `#[derive(Error)]` for the standard [`Error`](core::error::Error) trait.
//!
//! ```
//! use quarvel::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum LoadError {
//!     #[error("cannot read the file")]
//!     Io(#[from] std::io::Error),
//!     #[error("bad header {found:?}, expected {expected:#x}")]
//!     Header { found: u32, expected: u32 },
//!     #[error(transparent)]
//!     Other(Box<dyn std::error::Error + Send + Sync>),
//! }
//!
//! let error = LoadError::Header { found: 7, expected: 255 };
//! assert_eq!(error.to_string(), "bad header 7, expected 0xff");
//!
//! let io = std::io::Error::new(std::io::ErrorKind::NotFound, "gone");
//! let error = LoadError::from(io);
//! assert_eq!(std::error::Error::source(&error).unwrap().to_string(), "gone");
//! ```
//!
//! # Attributes
//!
//! - `#[error("format", args...)]` on a struct or variant (or on the enum, for
//!   every variant without one) writes the `Display` implementation. The
//!   format may name fields: `{code}`, `{0}`, `{path:?}`; a `Path` or
//!   `PathBuf` field shows as its `display()`. Arguments may refer to fields
//!   as `.field` or `.0`.
//! - `#[error(transparent)]` forwards `Display` and `source()` to the single
//!   field.
//! - `#[error(fmt = path)]` on an enum or variant formats through the function
//!   `path(fields..., formatter)`.
//! - `#[source]` marks the field `source()` returns; a field named `source`
//!   is the source without it.
//! - `#[from]` marks the source field and adds a `From` conversion from its
//!   type; a backtrace field beside it is filled with a fresh capture.
//! - `#[backtrace]` marks the field offered through the standard request
//!   mechanism; a field of a type named `Backtrace` is found without it. This
//!   needs the unstable `error_generic_member_access` feature.
//!
//! Misplaced or conflicting attributes are compile errors at the attribute.
//!
//! The crate is `no_std`; the default feature `std` adds the items that need
//! the standard library (backtraces, path display).

#![no_std]
#![cfg_attr(quarvel_request, feature(error_generic_member_access))]
#![warn(missing_docs)]

#[cfg(feature = "std")]
extern crate std;

pub use quarvel_impl::Error;

/// Items used by the code that `#[derive(Error)]` generates. Not public API.
#[doc(hidden)]
pub mod __private21 {
    pub use core::error::Error;

    #[cfg(feature = "std")]
    pub use std::backtrace::Backtrace;

    use core::fmt::{self, Display, Pointer};

    mod sealed {
        use core::error::Error;
        use core::fmt::Display;

        pub trait SealedDynError {}
        impl<T: Error> SealedDynError for T {}
        impl SealedDynError for dyn Error + '_ {}
        impl SealedDynError for dyn Error + Send + '_ {}
        impl SealedDynError for dyn Error + Send + Sync + '_ {}
        impl SealedDynError for dyn Error + Send + Sync + core::panic::UnwindSafe + '_ {}

        pub trait SealedDisplay {}
        impl<T: Display + ?Sized> SealedDisplay for &T {}
        #[cfg(feature = "std")]
        impl SealedDisplay for std::path::Path {}
        #[cfg(feature = "std")]
        impl SealedDisplay for std::path::PathBuf {}

        #[cfg(quarvel_request)]
        pub trait SealedProvide {}
        #[cfg(quarvel_request)]
        impl<T: Error + ?Sized> SealedProvide for T {}
    }

    /// Views a value as `&dyn Error`, whether it is a sized error type or
    /// already a trait object. Generated `source` methods call it as a method,
    /// so a source that only dereferences to an error (a `Box<dyn Error>`)
    /// is found through auto-deref.
    pub trait AsDynError<'a> {
        /// Returns `self` as an error trait object.
        fn as_dyn_error(&self) -> &(dyn Error + 'a);
    }

    impl<'a, T: ErrorSource<'a> + ?Sized> AsDynError<'a> for T {
        #[inline]
        fn as_dyn_error(&self) -> &(dyn Error + 'a) {
            self.to_dyn_error()
        }
    }

    /// The types a source field may have. The one bound of [`AsDynError`],
    /// so that a source of another type is reported with this message.
    #[diagnostic::on_unimplemented(
        message = "`{Self}` is not an error type",
        label = "this field's type does not implement `std::error::Error`",
        note = "the field of `#[error(transparent)]`, a `#[source]` or `#[from]` field and a field named `source` must have an error type (or be an `Option` of one): implement `std::error::Error` for it or wrap it in a type that does"
    )]
    pub trait ErrorSource<'a>: sealed::SealedDynError {
        /// Returns `self` as an error trait object.
        fn to_dyn_error(&self) -> &(dyn Error + 'a);
    }

    impl<'a, T: Error + 'a> ErrorSource<'a> for T {
        #[inline]
        fn to_dyn_error(&self) -> &(dyn Error + 'a) {
            self
        }
    }

    impl<'a> ErrorSource<'a> for dyn Error + 'a {
        #[inline]
        fn to_dyn_error(&self) -> &(dyn Error + 'a) {
            self
        }
    }

    impl<'a> ErrorSource<'a> for dyn Error + Send + 'a {
        #[inline]
        fn to_dyn_error(&self) -> &(dyn Error + 'a) {
            self
        }
    }

    impl<'a> ErrorSource<'a> for dyn Error + Send + Sync + 'a {
        #[inline]
        fn to_dyn_error(&self) -> &(dyn Error + 'a) {
            self
        }
    }

    impl<'a> ErrorSource<'a> for dyn Error + Send + Sync + core::panic::UnwindSafe + 'a {
        #[inline]
        fn to_dyn_error(&self) -> &(dyn Error + 'a) {
            self
        }
    }

    /// Forwards a generic member access request to a field's
    /// [`Error::provide`].
    #[cfg(quarvel_request)]
    pub trait QuarvelProvide: sealed::SealedProvide {
        /// Calls [`Error::provide`] on `self`.
        fn quarvel_provide<'a>(&'a self, request: &mut core::error::Request<'a>);
    }

    #[cfg(quarvel_request)]
    impl<T: Error + ?Sized> QuarvelProvide for T {
        #[inline]
        fn quarvel_provide<'a>(&'a self, request: &mut core::error::Request<'a>) {
            self.provide(request);
        }
    }

    pub use crate::__quarvel_provide as provide;

    /// Turns a field reference into something `Display`: the field itself, or
    /// the `display()` adapter for paths.
    pub trait AsDisplay<'a>: sealed::SealedDisplay {
        /// The displayable view.
        type Target: Display;

        /// Returns the displayable view of `self`.
        fn as_display(&'a self) -> Self::Target;
    }

    impl<'a, T: Display + ?Sized + 'a> AsDisplay<'a> for &T {
        type Target = &'a T;

        #[inline]
        fn as_display(&'a self) -> &'a T {
            self
        }
    }

    #[cfg(feature = "std")]
    impl<'a> AsDisplay<'a> for std::path::Path {
        type Target = std::path::Display<'a>;

        #[inline]
        fn as_display(&'a self) -> Self::Target {
            self.display()
        }
    }

    #[cfg(feature = "std")]
    impl<'a> AsDisplay<'a> for std::path::PathBuf {
        type Target = std::path::Display<'a>;

        #[inline]
        fn as_display(&'a self) -> Self::Target {
            self.display()
        }
    }

    /// A field reference whose `{:p}` formatting is that of the field, not of
    /// the reference.
    pub struct Var<'a, T: ?Sized>(pub &'a T);

    impl<T: Pointer + ?Sized> Pointer for Var<'_, T> {
        #[inline]
        fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
            Pointer::fmt(self.0, formatter)
        }
    }
}

/// Keeps the generated `provide` method where the compiler offers the request
/// API (`core::error::Request`); see [`__private21`].
#[cfg(quarvel_request)]
#[doc(hidden)]
#[macro_export]
macro_rules! __quarvel_provide {
    ($($method:tt)*) => {
        $($method)*
    };
}

/// Drops the generated `provide` method: without the request API a backtrace
/// field is only captured by `From` and kept.
#[cfg(not(quarvel_request))]
#[doc(hidden)]
#[macro_export]
macro_rules! __quarvel_provide {
    ($($method:tt)*) => {};
}
