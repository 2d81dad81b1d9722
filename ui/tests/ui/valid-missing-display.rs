use quarvel::Error;

// Once one variant has a format, every variant needs one (or is transparent).
#[derive(Debug, Error)]
pub enum Partial {
    #[error("io")]
    Io(#[source] std::io::Error),
    #[error(transparent)]
    Other(std::fmt::Error),
    /// The variant is underlined with its attributes.
    Missing { code: u8 },
}

fn main() {
    let error: &dyn std::error::Error = &Partial::Missing { code: 1 };
    let _ = format!("{error} {}", Partial::Missing { code: 1 });
}
