//! Generic error types implement `Error` exactly when their fields allow:
//! a generic source must be an error, and the type must be `Debug` and
//! `Display`.

use std::error::Error as StdError;
use std::fmt::{self, Debug, Display};
use std::io;

use quarvel::Error;

fn assert_error<E: StdError>() {}

#[derive(Error, Debug)]
#[error("wrapped")]
struct Wrapped<E> {
    #[source]
    inner: E,
}

#[derive(Error, Debug)]
#[error("maybe")]
struct Maybe<E> {
    #[source]
    inner: Option<E>,
}

#[derive(Error, Debug)]
#[error(transparent)]
struct Forward<E>(E);

/// The type parameter is no source; only `Self: Debug + Display` binds it.
#[derive(Error)]
#[error("tagged")]
struct Tagged<T> {
    tag: T,
    source: io::Error,
}

impl<T: Display> Debug for Tagged<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "Tagged({})", self.tag)
    }
}

#[derive(Error, Debug)]
enum Either<L, R> {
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

/// Bounds written by the user stay in force next to the inferred ones.
#[derive(Error, Debug)]
#[error("bounded")]
struct Bounded<E>
where
    E: Clone,
{
    #[source]
    inner: E,
}

#[derive(Error, Debug, Clone)]
#[error("leaf")]
struct Leaf;

#[test]
fn conforming_arguments_make_errors() {
    assert_error::<Wrapped<io::Error>>();
    assert_error::<Maybe<Leaf>>();
    assert_error::<Forward<io::Error>>();
    assert_error::<Tagged<u8>>();
    assert_error::<Either<Leaf, io::Error>>();
    assert_error::<Bounded<Leaf>>();
}

#[test]
fn generic_sources_are_returned() {
    let e = Wrapped { inner: Leaf };
    assert_eq!(e.source().unwrap().to_string(), "leaf");
    assert!(Maybe::<Leaf> { inner: None }.source().is_none());
    let inner = Wrapped { inner: Leaf };
    assert_eq!(Forward(inner).source().unwrap().to_string(), "leaf");
    let tagged = Tagged {
        tag: 7,
        source: io::Error::other("disk"),
    };
    assert_eq!(tagged.source().unwrap().to_string(), "disk");
    assert_eq!(format!("{tagged:?}"), "Tagged(7)");
    let e: Either<Leaf, io::Error> = Either::Left(Leaf);
    assert_eq!(e.source().unwrap().to_string(), "leaf");
    let e: Either<Leaf, io::Error> = io::Error::other("net").into();
    assert_eq!(e.source().unwrap().to_string(), "net");
    let e: Either<Wrapped<Leaf>, io::Error> = Either::Other(Wrapped { inner: Leaf });
    assert_eq!(e.source().unwrap().to_string(), "leaf");
}
