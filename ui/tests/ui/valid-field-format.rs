use quarvel::Error;

// Formats belong on the struct or the variant, not on a field.
#[derive(Debug, Error)]
#[error("x")]
pub struct FormatOnField {
    #[error("field")]
    code: u8,
}

#[derive(Debug, Error)]
pub enum FormatterOnField {
    #[error("x")]
    A(#[error(fmt = show)] u8),
}

fn show(_: &u8, f: &mut std::fmt::Formatter) -> std::fmt::Result {
    f.write_str("x")
}

fn main() {}
