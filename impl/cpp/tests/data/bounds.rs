// Where clauses the derive infers for generic items.

// A generic optional source: the source type must be a `'static` error, and
// the error trait needs the type to be `Debug` and `Display`.
#[derive(Error, Debug)]
#[error("wrapped")]
pub struct Wrapped<T> {
    #[source]
    inner: Option<T>,
}

// The user's own predicates come first, unchanged; a field whose type has no
// type parameter adds nothing beyond `Self`.
#[derive(Error, Debug)]
#[error("tagged")]
pub struct Tagged<T>
where
    T: Clone,
{
    source: std::io::Error,
    tag: T,
}

// A conversion keeps the user's where clause as it is and infers nothing.
#[derive(Error, Debug)]
pub enum Convert<T>
where
    T: Clone,
{
    #[error("io")]
    Io(#[from] std::io::Error),
    #[error("tag")]
    Tag(T),
}

// Transparent forwarding needs the field to be an error (no `'static`).
#[derive(Error, Debug)]
#[error(transparent)]
pub struct Forward<E>(E);

// One collector for all variants: bounds of one type merge into one predicate.
#[derive(Error, Debug)]
pub enum Either<L, R> {
    #[error("left")]
    Left(#[source] L),
    #[error("right")]
    Right {
        #[from]
        source: R,
    },
    #[error(transparent)]
    Other(L),
}

// Lifetimes and const parameters alone infer nothing.
#[derive(Error, Debug)]
#[error("borrowed")]
pub struct Borrowed<'a, const N: usize> {
    source: &'static std::io::Error,
    bytes: &'a [u8; N],
}
