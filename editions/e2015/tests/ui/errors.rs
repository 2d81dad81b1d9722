extern crate quarvel;

use quarvel::Error;

#[derive(Debug, Error)]
#[error(transparent)]
pub struct TwoFields {
    a: std::io::Error,
    b: u8,
}

#[derive(Debug, Error)]
#[error("x", .0u8)]
pub struct BadIndex(u8);

fn main() {}
