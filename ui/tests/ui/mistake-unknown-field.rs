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

// Numbers name tuple fields only.
#[derive(Debug, Error)]
#[error("code {0}")]
pub struct NamedByNumber {
    code: u8,
}

#[derive(Debug, Error)]
#[error("code {0} in {name}")]
pub struct NamedByNumberBeside {
    name: String,
}

fn main() {}
