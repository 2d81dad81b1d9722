use quarvel::Error;

// With positional fields, `{0}` could mean the field or the first positional
// argument: the derive refuses it at that argument.
#[derive(Debug, Error)]
#[error("{0} of {}", self.1 + 1)]
pub struct Resize(u32, u32);

#[derive(Debug, Error)]
pub enum Limit {
    #[error("{1}: {}", describe(self))]
    Exceeded(u32, u32),
}

fn describe(limit: &Limit) -> &'static str {
    match limit {
        Limit::Exceeded(..) => "exceeded",
    }
}

fn main() {
    let _ = Resize(1, 2).to_string();
    let _ = Limit::Exceeded(1, 2).to_string();
}
