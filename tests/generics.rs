//! Generic error types implement `Error` exactly when their fields allow:
//! a generic source must be an error, and the type must be `Debug` and
//! `Display`. A borrowed field is bounded through what it borrows.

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

/// Fields that borrow a type parameter, next to fields that own one.
#[derive(Error, Debug)]
#[error("expected {expected:?}, found {found:?}")]
struct Mismatch<'a, T> {
    expected: &'a T,
    found: T,
}

#[derive(Error, Debug)]
#[error("{0}")]
struct Declared<'a, T: Display + Debug>(&'a T);

#[derive(Error, Debug)]
#[error("{a} {b}")]
struct TwoBorrows<'a, 'b, T> {
    a: &'a T,
    b: &'b T,
}

#[derive(Error, Debug)]
#[error("{0} {1:?} {2:x}")]
struct Nested<'a, 'b, T>(&'a &'b T, &'a mut T, T);

#[derive(Error, Debug)]
#[error("{0}")]
struct Unsized<'a, T: ?Sized>(&'a T);

#[derive(Error, Debug)]
#[error("{0:?} {1:?} {2:?}")]
struct Containers<'a, T>(&'a [T], Option<&'a T>, &'a Vec<T>);

#[derive(Error, Debug)]
#[error("{0} {1:?}")]
struct Unbounded<'a, T>(&'a str, &'a dyn Debug, T);

/// Every reference is `Pointer`, whatever it borrows.
#[derive(Error, Debug)]
#[error("{0:p}")]
struct Address<'a, T>(&'a T);

#[derive(Error, Debug)]
#[error(transparent)]
struct ForwardBorrow<'a, E>(&'a E);

#[derive(Error, Debug)]
enum Compared<'a, T> {
    #[error("{0:?} against {1:?}")]
    Pair(&'a T, T),
    #[error("{0}")]
    One(&'a &'a T),
}

/// Borrowed errors: two lifetimes of one type, and a `'static` source.
#[derive(Error, Debug)]
enum BorrowedErrors<'a, 'b, E: 'static> {
    #[error(transparent)]
    First(&'a E),
    #[error(transparent)]
    Second(&'b E),
    #[error("static")]
    Static(#[source] Option<&'static E>),
}

/// `$t:ty` reaches the derive as an invisible group around the reference.
macro_rules! borrowed_field {
    ($t:ty) => {
        #[derive(Error, Debug)]
        #[error("{0} {1}")]
        struct ViaMacro<'a, T>($t, T);
    };
}
borrowed_field!(&'a T);

/// No `Display`, no `Pointer`: only references to it are shown.
#[derive(Debug)]
struct Opaque;

#[test]
fn borrowed_fields_are_bounded_through_their_referents() {
    let mut seven = 7u8;
    let list = vec![4];
    let address = Address(&Opaque);
    let cases: Vec<(Box<dyn StdError + '_>, String)> = vec![
        (
            Box::new(Mismatch {
                expected: &1,
                found: 2,
            }),
            "expected 1, found 2".to_owned(),
        ),
        (Box::new(Declared(&"d")), "d".to_owned()),
        (Box::new(TwoBorrows { a: &3, b: &4 }), "3 4".to_owned()),
        (
            Box::new(Nested(&&5, &mut seven, 255u8)),
            "5 7 ff".to_owned(),
        ),
        (Box::new(Unsized::<str>("unsized")), "unsized".to_owned()),
        (
            Box::new(Containers(&[1, 2], Some(&3), &list)),
            "[1, 2] Some(3) [4]".to_owned(),
        ),
        (Box::new(Unbounded("s", &6, Opaque)), "s 6".to_owned()),
        (Box::new(ForwardBorrow(&Leaf)), "leaf".to_owned()),
        (Box::new(Compared::Pair(&8, 9)), "8 against 9".to_owned()),
        (Box::new(Compared::One(&&10)), "10".to_owned()),
        (Box::new(ViaMacro(&11, 12)), "11 12".to_owned()),
    ];
    for (error, want) in cases {
        assert_eq!(error.to_string(), want);
    }
    assert_eq!(address.to_string(), format!("{:p}", address.0));

    let wrapped = Wrapped { inner: Leaf };
    let errors: [BorrowedErrors<'_, '_, Wrapped<Leaf>>; 3] = [
        BorrowedErrors::First(&wrapped),
        BorrowedErrors::Second(&wrapped),
        BorrowedErrors::Static(Some(&Wrapped { inner: Leaf })),
    ];
    let shown = errors.map(|e| (e.to_string(), e.source().unwrap().to_string()));
    assert_eq!(
        shown,
        [
            ("wrapped", "leaf"),
            ("wrapped", "leaf"),
            ("static", "wrapped")
        ]
        .map(|(a, b)| (a.to_owned(), b.to_owned()))
    );
}

/// Bounds the item states through paths that may name another trait than
/// core's, and bounds two variants infer for one parameter.
mod stated_and_merged_bounds {
    use std::error::Error as StdError;

    use quarvel::Error;

    use super::Leaf;

    // A user's `fmt` module: `fmt::Display` here is no formatting trait, so
    // the placeholder's `Display` bound is still inferred.
    mod fmt {
        pub trait Display {}
        impl<T> Display for T {}
    }

    #[derive(Error, Debug)]
    #[error("{t}")]
    struct UserFmt<T: fmt::Display> {
        t: T,
    }

    // Core's trait through an imported module path: inferred again, harmless.
    #[derive(Error, Debug)]
    #[error("{t:?} {u}")]
    struct CoreFmt<T: std::fmt::Debug, U: core::fmt::Display> {
        t: T,
        u: U,
    }

    // A source and a transparent variant over one parameter: one predicate.
    #[derive(Error, Debug)]
    enum Either<E> {
        #[error("w")]
        Source(#[source] E),
        #[error(transparent)]
        Transparent(E),
    }

    #[test]
    fn bounds_stated_through_other_paths_and_merged() {
        assert_eq!(UserFmt { t: 5 }.to_string(), "5");
        assert_eq!(CoreFmt { t: 'x', u: 6 }.to_string(), "'x' 6");
        let e = Either::Source(Leaf);
        assert_eq!(
            (e.to_string(), e.source().unwrap().to_string()),
            ("w".to_owned(), "leaf".to_owned())
        );
        let e: Either<Leaf> = Either::Transparent(Leaf);
        assert_eq!(e.to_string(), "leaf");
        assert!(e.source().is_none());
    }
}
