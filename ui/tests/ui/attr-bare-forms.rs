use quarvel::Error;

// `#[source]` and `#[backtrace]` take no arguments.
#[derive(Debug, Error)]
#[error("source")]
pub struct Source(#[source(x)] std::io::Error);

#[derive(Debug, Error)]
#[error("backtrace")]
pub struct Backtrace {
    #[backtrace = 1]
    trace: std::backtrace::Backtrace,
}

fn main() {}
