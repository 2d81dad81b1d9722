//! `#[derive(Error)]` on items without attributes: the derive must accept
//! every item shape, generics included, and its output must compile next to
//! hand-written `Display` impls.

use std::fmt::{self, Display};

use quarvel::Error;

#[derive(Debug, Error)]
struct Unit;

#[derive(Debug, Error)]
struct Tuple(u8, &'static str);

#[derive(Debug, Error)]
struct Named {
    code: i32,
}

#[derive(Debug, Error)]
struct Generic<'a, T: fmt::Debug, const N: usize>
where
    T: Clone,
{
    items: [&'a T; N],
}

#[derive(Debug, Error)]
enum Kind {
    Empty,
    Tuple(u8),
    Named { code: i32 },
}

impl Display for Unit {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("unit")
    }
}

impl Display for Tuple {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{} {}", self.0, self.1)
    }
}

impl Display for Named {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "code {}", self.code)
    }
}

impl<T: fmt::Debug + Clone, const N: usize> Display for Generic<'_, T, N> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{:?}", self.items)
    }
}

impl Display for Kind {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Kind::Empty => f.write_str("empty"),
            Kind::Tuple(n) => write!(f, "tuple {n}"),
            Kind::Named { code } => write!(f, "named {code}"),
        }
    }
}

#[test]
fn items_without_attributes_are_accepted() {
    let one = 1;
    let shown = [
        Unit.to_string(),
        Tuple(2, "x").to_string(),
        Named { code: 3 }.to_string(),
        Generic {
            items: [&one, &one],
        }
        .to_string(),
        Kind::Empty.to_string(),
        Kind::Tuple(4).to_string(),
        Kind::Named { code: 5 }.to_string(),
    ];
    assert_eq!(
        shown,
        ["unit", "2 x", "code 3", "[1, 1]", "empty", "tuple 4", "named 5"]
    );
}
