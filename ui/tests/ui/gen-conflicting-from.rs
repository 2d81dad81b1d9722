use quarvel::Error;

#[derive(Error, Debug)]
pub enum LoadError {
    #[error("read")]
    Read(#[from] std::io::Error),
    #[error("write")]
    Write(#[from] std::io::Error),
}

fn main() {}
