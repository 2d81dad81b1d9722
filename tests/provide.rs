//! Backtraces offered through the request API: the error's own, the source's
//! when the request is forwarded, and empty `Option<Backtrace>` fields.
//!
//! The request API is unstable; this file is compiled only when the
//! compiler accepts it, i.e. with `RUSTC_BOOTSTRAP=1` on a stable compiler.

#![cfg(quarvel_request)]
#![feature(error_generic_member_access)]

use std::backtrace::Backtrace;
use std::error::{request_ref, Error as StdError};
use std::io;

use quarvel::Error;

#[derive(Error, Debug)]
#[error("inner")]
struct Inner {
    backtrace: Backtrace,
}

/// Own backtrace beside a source: the request goes to the source first.
#[derive(Error, Debug)]
#[error("outer")]
struct Outer {
    source: Inner,
    backtrace: Backtrace,
}

/// A source that is also the backtrace field: only forwarded.
#[derive(Error, Debug)]
#[error("forward")]
struct Forward {
    #[backtrace]
    #[source]
    inner: Inner,
}

/// A backtrace beside the from field, filled by the conversion.
#[derive(Error, Debug)]
#[error("converted")]
struct Converted {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

#[derive(Error, Debug)]
#[error("optional")]
struct Optional {
    #[backtrace]
    backtrace: Option<Backtrace>,
}

#[derive(Error, Debug)]
enum Kind {
    #[error("io")]
    Io(#[from] io::Error, #[backtrace] Option<Backtrace>),
    #[error("own")]
    Own(#[backtrace] Option<Backtrace>),
    #[error("inner")]
    Inner { source: Inner, backtrace: Backtrace },
    #[error("forward")]
    Forward(
        #[backtrace]
        #[source]
        Inner,
    ),
    #[error("none")]
    None,
}

type Trace = Backtrace;
type MaybeTrace = Option<Backtrace>;

/// Backtraces under other names and behind pointers are offered as the
/// `Backtrace` they hold.
#[derive(Error, Debug)]
enum Held<'a> {
    #[error("alias")]
    Alias(#[backtrace] Trace),
    #[error("optional alias")]
    OptionalAlias(#[backtrace] MaybeTrace),
    #[error("shared")]
    Shared(#[backtrace] std::sync::Arc<Backtrace>),
    #[error("boxed")]
    Boxed(#[backtrace] Option<Box<Backtrace>>),
    #[error("borrowed")]
    Borrowed(#[backtrace] &'a Backtrace),
}

fn inner() -> Inner {
    Inner {
        backtrace: Backtrace::capture(),
    }
}

fn found(error: &dyn StdError) -> Option<&Backtrace> {
    request_ref::<Backtrace>(error)
}

#[test]
fn own_backtrace() {
    let e = inner();
    assert!(std::ptr::eq(found(&e).unwrap(), &e.backtrace));
}

#[test]
fn forwarded_requests_find_the_sources_backtrace() {
    let e = Outer {
        source: inner(),
        backtrace: Backtrace::capture(),
    };
    assert!(std::ptr::eq(found(&e).unwrap(), &e.source.backtrace));
    let e = Forward { inner: inner() };
    assert!(std::ptr::eq(found(&e).unwrap(), &e.inner.backtrace));
    let e = Kind::Inner {
        source: inner(),
        backtrace: Backtrace::capture(),
    };
    let Kind::Inner { source, .. } = &e else {
        unreachable!()
    };
    assert!(std::ptr::eq(found(&e).unwrap(), &source.backtrace));
    let e = Kind::Forward(inner());
    let Kind::Forward(source) = &e else {
        unreachable!()
    };
    assert!(std::ptr::eq(found(&e).unwrap(), &source.backtrace));
}

#[test]
fn from_captures_a_backtrace() {
    let e = Converted::from(io::Error::other("disk"));
    assert!(std::ptr::eq(found(&e).unwrap(), &e.backtrace));
    let e = Kind::from(io::Error::other("disk"));
    let Kind::Io(_, Some(backtrace)) = &e else {
        panic!("no backtrace captured: {e:?}")
    };
    assert!(std::ptr::eq(found(&e).unwrap(), backtrace));
}

#[test]
fn empty_optional_backtraces_offer_nothing() {
    assert!(found(&Optional { backtrace: None }).is_none());
    let e = Optional {
        backtrace: Some(Backtrace::capture()),
    };
    assert!(std::ptr::eq(
        found(&e).unwrap(),
        e.backtrace.as_ref().unwrap()
    ));
    assert!(found(&Kind::Own(None)).is_none());
    assert!(found(&Kind::None).is_none());
}

#[test]
fn backtraces_under_other_names_and_pointers() {
    let borrowed = Backtrace::capture();
    let cases = [
        Held::Alias(Backtrace::capture()),
        Held::OptionalAlias(Some(Backtrace::capture())),
        Held::Shared(std::sync::Arc::new(Backtrace::capture())),
        Held::Boxed(Some(Box::new(Backtrace::capture()))),
        Held::Borrowed(&borrowed),
    ];
    for e in &cases {
        let held: &Backtrace = match e {
            Held::Alias(b) => b,
            Held::OptionalAlias(b) => b.as_ref().unwrap(),
            Held::Shared(b) => b,
            Held::Boxed(b) => b.as_deref().unwrap(),
            Held::Borrowed(b) => b,
        };
        assert!(std::ptr::eq(found(e).unwrap(), held), "{e}");
    }
    assert!(found(&Held::OptionalAlias(None)).is_none());
}

/// A trait of the user's, in scope for every item of this file, whose method
/// is named like what generated code could read a backtrace field with; no
/// code calls it, which is the point.
#[allow(dead_code)]
trait Lookalike {
    fn backtrace(&self) -> u8 {
        0
    }
}

impl<T: ?Sized> Lookalike for T {}

/// Types of other crates that are only named `Backtrace`.
mod other {
    #[derive(Debug)]
    pub struct Backtrace;
}

/// A field found by a type named `Backtrace` that holds none offers nothing,
/// as where the request API is missing; a source is still asked.
#[derive(Error, Debug)]
enum Named {
    #[error("alone")]
    Alone { backtrace: other::Backtrace },
    #[error("beside a source")]
    WithSource {
        source: Inner,
        backtrace: other::Backtrace,
    },
}

#[derive(Error, Debug)]
#[error("struct")]
struct NamedStruct {
    backtrace: other::Backtrace,
}

#[test]
fn types_only_named_backtrace_offer_nothing() {
    assert!(found(&NamedStruct {
        backtrace: other::Backtrace
    })
    .is_none());
    assert!(found(&Named::Alone {
        backtrace: other::Backtrace
    })
    .is_none());
    let e = Named::WithSource {
        source: inner(),
        backtrace: other::Backtrace,
    };
    let Named::WithSource { source, .. } = &e else {
        unreachable!()
    };
    assert!(std::ptr::eq(found(&e).unwrap(), &source.backtrace));
}
