//! `#[error(transparent)]` forwards `Display` and `source()`.

use quarvel::Error;

use super::support::{source_text, Leaf};

#[derive(Debug, Error)]
#[error("outer")]
pub struct Outer {
    source: Leaf,
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Opaque(#[from] Outer);

#[derive(Debug, Error)]
pub enum Kind {
    #[error(transparent)]
    Other(Outer),
    #[error(transparent)]
    Named { inner: Leaf },
}

#[test]
fn forwards() {
    let opaque = Opaque::from(Outer {
        source: Leaf("inner"),
    });
    assert_eq!(opaque.to_string(), "outer");
    assert_eq!(source_text(&opaque).unwrap(), "inner");
    let other = Kind::Other(Outer {
        source: Leaf("leaf"),
    });
    assert_eq!(other.to_string(), "outer");
    assert_eq!(source_text(&other).unwrap(), "leaf");
    let named = Kind::Named {
        inner: Leaf("named"),
    };
    assert_eq!(named.to_string(), "named");
    assert_eq!(source_text(&named), None);
}
