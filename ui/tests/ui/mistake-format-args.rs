use quarvel::Error;

// A positional placeholder without its argument, and an argument too many.
#[derive(Debug, Error)]
#[error("expected {}, found {found}")]
pub struct Missing {
    found: u8,
}

#[derive(Debug, Error)]
#[error("found {found}", found)]
pub struct Extra {
    found: u8,
}

fn main() {}
