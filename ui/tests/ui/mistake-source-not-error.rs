use quarvel::Error;

// A source must be an error type; a message string is not one.
#[derive(Debug, Error)]
#[error("read failed")]
pub struct Marked {
    #[source]
    cause: String,
}

// A field named `source` is the source without an attribute.
#[derive(Debug, Error)]
pub enum ByName {
    #[error("parse failed")]
    Parse { source: String },
}

#[derive(Debug, Error)]
#[error("maybe")]
pub struct Optional {
    #[source]
    cause: Option<String>,
}

fn main() {}
