use quarvel::Error;

#[derive(Debug, Error)]
#[error("x")]
pub struct OnField(#[error(transparent)] std::io::Error);

fn main() {}
