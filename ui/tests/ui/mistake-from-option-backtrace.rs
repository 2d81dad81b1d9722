use quarvel::Error;
use std::backtrace::Backtrace;

// An `Option<Backtrace>` is the backtrace only when marked, so here a From
// conversion has nothing to fill it with.
#[derive(Debug, Error)]
#[error("read failed")]
pub struct ReadError {
    #[from]
    source: std::io::Error,
    trace: Option<Backtrace>,
}

fn main() {}
