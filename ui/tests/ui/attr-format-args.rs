use quarvel::Error;

// A field index after a dot is an unsuffixed 32-bit integer.
#[derive(Debug, Error)]
#[error("{}", .0u8)]
pub struct Suffixed(u8);

#[derive(Debug, Error)]
#[error("{}", .4294967296)]
pub struct TooLarge(u8);

fn main() {}
