use quarvel::Error;

// Where two rules could fire, the first in the order of evaluation is
// reported.

// The type's own attributes come before its transparent rules.
#[derive(Debug, Error)]
#[error(transparent)]
#[error("x")]
pub struct DisplayBeforeFieldCount(std::io::Error, u8);

// A transparent struct with a formatter is refused for the conflict, not for
// the formatter rule of structs.
#[derive(Debug, Error)]
#[error(transparent)]
#[error(fmt = show)]
pub struct TransparentAndFormatter(std::io::Error);

fn show(_: &TransparentAndFormatter, f: &mut std::fmt::Formatter) -> std::fmt::Result {
    f.write_str("x")
}

// A variant's rules and its missing format are checked before the next variant.
#[derive(Debug, Error)]
pub enum VariantByVariant {
    #[error("a")]
    A,
    B(#[from] std::io::Error, #[from] std::fmt::Error),
    C,
}

// A second `#[source]` is found while walking the fields, before the
// conflict between `#[from]` and the first `#[source]`.
#[derive(Debug, Error)]
#[error("x")]
pub struct WalkBeforeConflict {
    #[from]
    a: std::io::Error,
    #[source]
    b: std::io::Error,
    #[source]
    c: std::io::Error,
}

// The field-list rules come before the format rule of each field.
#[derive(Debug, Error)]
#[error("x")]
pub struct FromBeforeFieldFormat {
    #[from]
    a: std::io::Error,
    #[error("b")]
    b: u8,
}

// `#[error(transparent)]` on a field is reported before its format.
#[derive(Debug, Error)]
#[error("x")]
pub struct TransparentFieldBeforeFormat(#[error(transparent)] #[error("y")] std::io::Error);

fn main() {}
