use quarvel::Error;

// `{}` needs Display and `{:?}` needs Debug of the field.
#[derive(Debug, Error)]
#[error("bad bytes {bytes}")]
pub struct Bytes {
    bytes: Vec<u8>,
}

// Every format trait a placeholder asks for, on named and positional fields.
#[derive(Debug, Error)]
#[error("{name:x} {count:p}")]
pub struct Traits {
    name: String,
    count: u32,
}

#[derive(Debug, Error)]
pub enum Positional {
    #[error("{0} {1:e}")]
    Tuple(Vec<u8>, char),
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
