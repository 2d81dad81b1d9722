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

// A borrowed field is bounded through its referent, so no predicate names a
// lifetime of the item: `T` once for both fields, and nothing for `{:p}`,
// which every reference has.
#[derive(Error, Debug)]
#[error("expected {expected:?}, found {found:?} at {expected:p}")]
pub struct Mismatch<'a, T> {
    expected: &'a T,
    found: T,
}

// References at any depth, and the error bounds of shared ones, bound what
// they borrow; other types that borrow are bounded whole.
#[derive(Error, Debug)]
pub enum Borrows<'a, 'b, T: 'static> {
    #[error("{0} {1:?}")]
    Nested(&'a &'b mut T, &'b [T; 2]),
    #[error("{0:?} {1:?}")]
    Wrapped(Option<&'a T>, &'a Vec<T>),
    #[error(transparent)]
    Forward(&'b T),
    #[error("static")]
    Static(#[source] Option<&'static T>),
}
