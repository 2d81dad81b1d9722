use quarvel::Error;

#[derive(Debug)]
pub struct Inner<'a>(&'a str);

impl std::fmt::Display for Inner<'_> {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str(self.0)
    }
}

impl std::error::Error for Inner<'_> {}

// The source must be `'static`; the field's type is underlined.
#[derive(Debug, Error)]
#[error("x")]
pub struct Borrowed<'a> {
    #[source]
    inner: Box<Inner<'a>>,
}

#[derive(Debug, Error)]
pub enum ByReference<'a> {
    #[error("x")]
    Io(#[from] &'a std::io::Error),
}

fn main() {}
