use quarvel::Error;

// A formatter function is for enums only.
#[derive(Debug, Error)]
#[error(fmt = show)]
pub struct Formatted;

fn show(_: &Formatted, f: &mut std::fmt::Formatter) -> std::fmt::Result {
    f.write_str("formatted")
}

fn main() {
    let error: &dyn std::error::Error = &Formatted;
    let _ = format!("{error} {}", Formatted);
}
