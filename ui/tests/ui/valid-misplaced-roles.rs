use quarvel::Error;

// Role attributes belong on fields, not on the type or a variant.
#[derive(Debug, Error)]
#[error("x")]
#[from]
pub struct FromOnStruct(std::io::Error);

#[derive(Debug, Error)]
#[source]
pub enum SourceOnEnum {
    #[error("a")]
    A(std::io::Error),
}

#[derive(Debug, Error)]
pub enum BacktraceOnVariant {
    #[error("a")]
    #[backtrace]
    A(std::backtrace::Backtrace),
}

fn main() {}
