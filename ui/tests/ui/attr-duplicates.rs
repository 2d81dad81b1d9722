use quarvel::Error;

// A second attribute of one kind on the same node is refused at that second
// attribute.
#[derive(Debug, Error)]
#[error("first")]
#[error("second")]
pub struct TwoFormats;

#[derive(Debug, Error)]
#[error(transparent)]
#[error(transparent)]
pub struct TwoTransparent(std::io::Error);

#[derive(Debug, Error)]
pub enum TwoFormatters {
    #[error(fmt = show)]
    #[error(fmt = show)]
    A,
}

fn show(_: &TwoFormatters, f: &mut std::fmt::Formatter) -> std::fmt::Result {
    f.write_str("formatter")
}

#[derive(Debug, Error)]
#[error("source")]
pub struct TwoSources(#[source] #[source] std::io::Error);

#[derive(Debug, Error)]
#[error("backtrace")]
pub struct TwoBacktraces {
    #[backtrace]
    #[backtrace]
    trace: std::backtrace::Backtrace,
}

#[derive(Debug, Error)]
pub enum TwoFroms {
    #[error("from")]
    Io(#[from] #[from] std::io::Error),
}

// The stand-by impls keep the types usable as errors.
fn show_error(error: &dyn std::error::Error) -> String {
    format!("{error}")
}

fn main() {
    let _ = show_error(&TwoFormats);
    let _ = TwoFormatters::A.to_string();
}
