use quarvel::Error;

// Each role goes to one field of a struct or variant.
#[derive(Debug, Error)]
pub enum TwoFroms {
    #[error("x")]
    Both(#[from] std::io::Error, #[from] std::fmt::Error),
}

#[derive(Debug, Error)]
#[error("x")]
pub struct TwoSources {
    #[source]
    first: std::io::Error,
    #[source]
    second: std::io::Error,
}

#[derive(Debug, Error)]
#[error("x")]
pub struct TwoBacktraces(#[backtrace] std::backtrace::Backtrace, #[backtrace] std::backtrace::Backtrace);

fn main() {}
