use quarvel::Error;

// `#[from]` makes the field the source, so it must be an error type too.
#[derive(Debug, Error)]
pub enum ConfigError {
    #[error("invalid value")]
    Invalid(#[from] String),
}

fn main() {}
