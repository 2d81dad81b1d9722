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
