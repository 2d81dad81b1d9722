use quarvel::Error;

// Placeholders and `.field` arguments name fields that do not exist.
#[derive(Debug, Error)]
#[error("cannot open {nmae}")]
pub struct Misspelt {
    name: String,
}

#[derive(Debug, Error)]
#[error("cannot open {}", .nmae)]
pub struct MisspeltArgument {
    name: String,
}

#[derive(Debug, Error)]
#[error("code {1}")]
pub struct PastTheEnd(u8);

fn main() {}
