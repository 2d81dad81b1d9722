#![deny(warnings)]

use quarvel::Error;

// In an enum the recursion is reported at the variant's format string too.
#[derive(Debug, Error)]
pub enum Looping {
    #[error("fine")]
    Fine,
    #[error("looping: {self} in {0}")]
    Loop(u8),
}

fn main() {
    let _ = Looping::Fine.to_string();
    let _ = Looping::Loop(1).to_string();
}
