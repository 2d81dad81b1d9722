use quarvel::Error;

#[derive(Error, Debug)]
#[error("wrapped")]
pub struct Wrapped<E> {
    #[source]
    inner: E,
}

#[derive(Debug)]
pub struct NotAnError;

fn main() {
    let wrapped = Wrapped { inner: NotAnError };
    let _: &dyn std::error::Error = &wrapped;
}
