use quarvel::Error;

// The variant inherits `transparent` from the enum and is underlined whole.
#[derive(Debug, Error)]
#[error(transparent)]
pub enum Inherited {
    Io(std::io::Error),
    Pair(std::io::Error, u8),
}

#[derive(Debug, Error)]
pub enum Own {
    #[error(transparent)]
    Unit,
}

#[derive(Debug, Error)]
pub enum WithSource {
    #[error(transparent)]
    Io {
        #[source]
        inner: std::io::Error,
    },
}

fn main() {}
