use quarvel::Error;

#[derive(Debug, Error)]
#[error(transparent)]
pub struct TwoFields(std::io::Error, u8);

#[derive(Debug, Error)]
#[error(transparent)]
pub struct NoField;

#[derive(Debug, Error)]
#[error(transparent)]
pub struct WithSource(#[source] std::io::Error);

fn main() {}
