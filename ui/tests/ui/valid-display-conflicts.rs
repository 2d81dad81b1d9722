use quarvel::Error;

// A node has one way to display itself.
#[derive(Debug, Error)]
#[error("x")]
#[error(transparent)]
pub struct FormatAndTransparent(std::io::Error);

#[derive(Debug, Error)]
pub enum TransparentAndFormatter {
    #[error(transparent)]
    #[error(fmt = show)]
    A(std::io::Error),
}

#[derive(Debug, Error)]
pub enum FormatterAndFormat {
    #[error("x")]
    #[error(fmt = show2)]
    A,
}

fn show(_: &TransparentAndFormatter, f: &mut std::fmt::Formatter) -> std::fmt::Result {
    f.write_str("a")
}

fn show2(_: &FormatterAndFormat, f: &mut std::fmt::Formatter) -> std::fmt::Result {
    f.write_str("a")
}

fn main() {}
