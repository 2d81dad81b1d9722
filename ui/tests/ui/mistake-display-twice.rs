use quarvel::Error;

// #[error("...")] writes Display; a handwritten one conflicts with it.
#[derive(Debug, Error)]
#[error("timed out")]
pub struct Timeout;

impl std::fmt::Display for Timeout {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        f.write_str("timeout")
    }
}

fn main() {}
