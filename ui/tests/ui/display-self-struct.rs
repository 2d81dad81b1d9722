#![deny(warnings)]

use quarvel::Error;

// Displaying `self` inside its own format recurses forever.
#[derive(Debug, Error)]
#[error("looping: {self}")]
pub struct Looping;

fn main() {
    let _ = Looping.to_string();
}
