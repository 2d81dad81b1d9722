use std::backtrace::Backtrace;

use quarvel::Error;

// `#[from]` marks the source; another field marked `#[source]` conflicts.
#[derive(Debug, Error)]
#[error("x")]
pub struct FromIsNotSource {
    #[from]
    io: std::io::Error,
    #[source]
    fmt: std::fmt::Error,
}

// A From conversion fills the source and at most a backtrace.
#[derive(Debug, Error)]
#[error("x")]
pub struct ExtraField {
    #[from]
    io: std::io::Error,
    code: u8,
}

#[derive(Debug, Error)]
pub enum ExtraBesideBacktrace {
    #[error("x")]
    Io(#[from] std::io::Error, #[backtrace] Backtrace, u8),
}

// The backtrace attribute on the from field itself leaves no room.
#[derive(Debug, Error)]
#[error("x")]
pub struct BacktraceIsTheFromField {
    #[from]
    #[backtrace]
    io: std::io::Error,
    trace: Backtrace,
}

fn main() {}
