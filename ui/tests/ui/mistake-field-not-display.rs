use quarvel::Error;

// `{}` needs Display and `{:?}` needs Debug of the field.
#[derive(Debug, Error)]
#[error("bad bytes {bytes}")]
pub struct Bytes {
    bytes: Vec<u8>,
}

pub struct Opaque;

#[derive(Error)]
#[error("bad state {state:?}")]
pub struct State {
    state: Opaque,
}

impl std::fmt::Debug for State {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        f.write_str("State")
    }
}

fn main() {}
