//! Backtrace fields: found by type or marked, filled by `From`.

use std::backtrace::Backtrace;
use std::fmt;
use std::sync::Arc;

use quarvel::Error;

use super::support::source_text;

#[derive(Debug, Error)]
#[error("read")]
pub struct Read {
    #[from]
    source: fmt::Error,
    backtrace: Backtrace,
}

#[derive(Debug, Error)]
pub enum Kind {
    #[error("shared")]
    Optional(#[from] fmt::Error, #[backtrace] Option<Backtrace>),
    #[error("shared")]
    Shared {
        #[backtrace]
        trace: Arc<Backtrace>,
    },
}

/// Items whose backtrace field is checked beside a where clause naming
/// `Self`, a lifetime only a field uses, and another type named `Backtrace`.
#[deny(unused_lifetimes)]
pub mod shapes {
    use std::backtrace::Backtrace;

    use quarvel::Error;

    pub mod other {
        #[derive(Debug)]
        pub struct Backtrace;
    }

    #[derive(Debug, Error)]
    #[error("bounded")]
    pub struct SelfBound<T>
    where
        Self: Send,
    {
        pub t: T,
        #[backtrace]
        pub bt: Backtrace,
    }

    #[derive(Debug, Error)]
    #[error("borrowed {r}")]
    pub struct Borrowed<'a> {
        pub r: &'a str,
        #[backtrace]
        pub bt: Box<Backtrace>,
    }

    #[derive(Debug, Error)]
    #[error("other")]
    pub struct Other {
        pub backtrace: other::Backtrace,
    }
}

#[test]
fn backtrace_field_shapes() {
    let bounded = shapes::SelfBound {
        t: 1u8,
        bt: Backtrace::disabled(),
    };
    assert_eq!(bounded.to_string(), "bounded");
    let borrowed = shapes::Borrowed {
        r: "x",
        bt: Box::new(Backtrace::disabled()),
    };
    assert_eq!(borrowed.to_string(), "borrowed x");
    let other = shapes::Other {
        backtrace: shapes::other::Backtrace,
    };
    assert_eq!(other.to_string(), "other");
}

#[test]
fn backtrace_fields() {
    let read = Read::from(fmt::Error);
    assert_eq!(
        source_text(&read).unwrap(),
        "an error occurred when formatting an argument"
    );
    let _ = read.backtrace.status();
    match Kind::from(fmt::Error) {
        Kind::Optional(_, trace) => assert!(trace.is_some()),
        Kind::Shared { .. } => panic!("not converted"),
    }
    let shared = Kind::Shared {
        trace: Arc::new(Backtrace::disabled()),
    };
    assert_eq!(shared.to_string(), "shared");
}
