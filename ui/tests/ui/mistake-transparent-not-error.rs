use quarvel::Error;

// Transparent forwarding needs an error to forward to.
#[derive(Debug, Error)]
pub enum AppError {
    #[error(transparent)]
    Other(String),
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Wrapper(Box<str>);

fn main() {}
