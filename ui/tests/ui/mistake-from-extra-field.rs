use quarvel::Error;

// A From conversion has nothing to fill `path` with.
#[derive(Debug, Error)]
pub enum LoadError {
    #[error("cannot read {path}")]
    Read {
        #[from]
        source: std::io::Error,
        path: String,
    },
}

fn main() {}
