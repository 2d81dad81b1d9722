// Without `extern crate quarvel;` the derive is reached through the extern
// prelude, and its own errors still show, at their tokens: the call that
// reports them names no crate through the crate root. A `compile_error!`
// macro of the user's is not the one it calls.

macro_rules! compile_error {
    ($($message:tt)*) => {};
}

#[derive(Debug, quarvel::Error)]
#[error(123)]
pub struct T;

fn main() {}
