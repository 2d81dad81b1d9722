//! Backtrace fields on any compiler: `From` captures the backtrace and the
//! field keeps it; `Display` and `source()` work as without one. The crate
//! enables no feature: where the request API exists, the derive offers the
//! backtrace all the same.

use std::backtrace::{Backtrace, BacktraceStatus};
use std::error::Error as StdError;
use std::io;

use quarvel::Error;

#[derive(Error, Debug)]
#[error("read failed")]
pub struct ReadError {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

#[derive(Error, Debug)]
pub enum Kind {
    #[error("io: {0}")]
    Io(#[from] io::Error, #[backtrace] Option<Backtrace>),
    #[error("plain {code}")]
    Plain { code: u8, backtrace: Backtrace },
}

#[test]
fn backtrace_fields_build_and_from_fills_them() {
    // Enabled before the first capture, which reads it once; the only test in
    // this binary, so no other thread reads the environment meanwhile.
    std::env::set_var("RUST_LIB_BACKTRACE", "1");
    let e = ReadError::from(io::Error::other("disk"));
    assert_eq!(e.to_string(), "read failed");
    assert_eq!(e.source().unwrap().to_string(), "disk");
    assert_ne!(e.backtrace.status(), BacktraceStatus::Disabled);

    let e = Kind::from(io::Error::other("disk"));
    assert_eq!(e.to_string(), "io: disk");
    assert_eq!(e.source().unwrap().to_string(), "disk");
    let Kind::Io(_, Some(backtrace)) = &e else {
        panic!("no backtrace captured: {e:?}")
    };
    assert_ne!(backtrace.status(), BacktraceStatus::Disabled);

    let e = Kind::Plain {
        code: 3,
        backtrace: Backtrace::capture(),
    };
    assert_eq!(e.to_string(), "plain 3");
    assert!(e.source().is_none());

    let e = Held::from(std::fmt::Error);
    let Held::Shared(_, backtrace) = &e else {
        panic!("not converted: {e:?}")
    };
    assert_ne!(backtrace.status(), BacktraceStatus::Disabled);
    assert_eq!(Held::Alias(Backtrace::disabled()).to_string(), "alias");
}

type Trace = Backtrace;
type MaybeTrace = Option<Backtrace>;

/// What a `#[backtrace]` field may be: a backtrace under any name, behind a
/// pointer or a reference, or an `Option` of one.
#[derive(Error, Debug)]
pub enum Held<'a> {
    #[error("alias")]
    Alias(#[backtrace] Trace),
    #[error("optional alias")]
    OptionalAlias(#[backtrace] MaybeTrace),
    #[error("shared")]
    Shared(
        #[from] std::fmt::Error,
        #[backtrace] std::sync::Arc<Backtrace>,
    ),
    #[error("boxed")]
    Boxed(#[backtrace] Option<Box<Backtrace>>),
    #[error("counted")]
    Counted(#[backtrace] std::rc::Rc<Backtrace>),
    #[error("borrowed")]
    Borrowed(#[backtrace] &'a Backtrace),
}
