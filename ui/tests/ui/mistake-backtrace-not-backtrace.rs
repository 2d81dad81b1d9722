use quarvel::Error;
use std::backtrace::Backtrace;

// A `#[backtrace]` field is checked on every compiler, even where no
// `provide` method uses it.
#[derive(Debug, Error)]
#[error("trace")]
pub struct Text {
    #[backtrace]
    trace: String,
}

#[derive(Debug, Error)]
pub enum Kind {
    #[error("nested")]
    Nested(#[backtrace] Option<Option<Backtrace>>),
}

fn main() {}
