use quarvel::Error;

// The error trait requires Debug as well as Display.
#[derive(Error)]
#[error("not found")]
pub struct NotFound;

fn main() {}
