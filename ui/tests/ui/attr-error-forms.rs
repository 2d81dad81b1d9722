use quarvel::Error;

// `#[error]` needs parenthesised arguments.
#[derive(Debug, Error)]
#[error]
pub struct Path;

#[derive(Debug, Error)]
#[error = "value"]
pub struct NameValue;

// Empty parentheses: the look-ahead error at the closing parenthesis.
#[derive(Debug, Error)]
#[error()]
pub struct Empty;

#[derive(Debug, Error)]
#[error(42)]
pub struct NotAFormat;

// Nothing may follow `transparent`.
#[derive(Debug, Error)]
#[error(transparent, "x")]
pub struct Leftover(std::io::Error);

#[derive(Debug, Error)]
pub enum MissingEq {
    #[error(fmt)]
    A,
}

#[derive(Debug, Error)]
pub enum MissingPath {
    #[error(fmt = )]
    A,
}

fn main() {}
