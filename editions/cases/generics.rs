//! Generic errors: inferred bounds on sources, displayed fields and
//! transparent fields, with lifetimes and const parameters.

use std::error::Error as StdError;
use std::fmt::Debug;

use quarvel::Error;

use super::support::{source_text, Leaf};

fn is_error<E: StdError>(_: &E) {}

#[derive(Debug, Error)]
#[error("wrapped {tag}")]
pub struct Wrapped<T, E> {
    tag: T,
    #[source]
    inner: Option<E>,
}

#[derive(Debug, Error)]
#[error("{items:?}")]
pub struct Borrowed<'a, T: Debug, const N: usize> {
    items: &'a [T; N],
}

#[derive(Debug, Error)]
pub enum Either<L, R> {
    #[error(transparent)]
    Left(L),
    #[error("right {0:?}")]
    Right(#[from] R),
}

#[test]
fn generic_errors() {
    let wrapped = Wrapped {
        tag: 3,
        inner: Some(Leaf("leaf")),
    };
    is_error(&wrapped);
    assert_eq!(wrapped.to_string(), "wrapped 3");
    assert_eq!(source_text(&wrapped).unwrap(), "leaf");

    let items = [1, 2];
    assert_eq!(Borrowed { items: &items }.to_string(), "[1, 2]");

    let left: Either<Leaf, Leaf> = Either::Left(Leaf("left"));
    assert_eq!(left.to_string(), "left");
    let right: Either<Leaf, Leaf> = Leaf("right").into();
    assert_eq!(right.to_string(), "right Leaf(\"right\")");
    assert_eq!(source_text(&right).unwrap(), "right");
}
