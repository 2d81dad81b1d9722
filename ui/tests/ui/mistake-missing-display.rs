use quarvel::Error;

// Without any #[error(...)] there is no Display, which the error trait needs.
#[derive(Debug, Error)]
pub struct Silent {
    code: u8,
}

#[derive(Debug, Error)]
pub enum AlsoSilent {
    A,
    B(#[source] std::io::Error),
}

fn main() {}
