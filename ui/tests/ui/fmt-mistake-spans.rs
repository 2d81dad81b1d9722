use quarvel::Error;

// Each mistake is reported once, at the placeholder or argument at fault.
#[derive(Debug, Error)]
#[error("bad {0} and {1}")]
pub struct PastTheFields(String);

#[derive(Debug, Error)]
#[error("[{x:>w$}]")]
pub struct MissingCount {
    x: u8,
}

#[derive(Debug, Error)]
#[error("{} at {line}", .name)]
pub struct NotDisplayBesideArgument {
    name: String,
    line: Vec<u8>,
}

#[derive(Debug, Error)]
#[error("{a} {a:?} {b}")]
pub struct NotDisplayBesideDebug {
    a: String,
    b: Vec<u8>,
}

#[derive(Debug, Error)]
pub enum Arm {
    #[error("bad {bytes} {n} {n:?}")]
    Bad { bytes: Vec<u8>, n: u8 },
}

#[derive(Debug, Error)]
#[error("{0x}")]
pub struct NumberThenLetters(u8);

fn main() {}
