use quarvel::Error;

// The derive leaves a malformed format string as written; the compiler
// reports it at the string.
#[derive(Debug, Error)]
#[error("value {")]
pub struct Unclosed;

#[derive(Debug, Error)]
#[error("{code")]
pub struct Unterminated {
    code: u8,
}

fn main() {}
