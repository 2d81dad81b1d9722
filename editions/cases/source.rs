//! `source()`: a marked, named, positional or optional source field.

use quarvel::Error;

use super::support::{source_text, Leaf};

#[derive(Debug, Error)]
#[error("marked")]
pub struct Marked {
    code: u8,
    #[source]
    cause: Leaf,
}

#[derive(Debug, Error)]
#[error("by name")]
pub struct ByName {
    source: Leaf,
}

#[derive(Debug, Error)]
#[error("optional")]
pub struct Optional {
    #[source]
    cause: Option<Leaf>,
}

#[derive(Debug, Error)]
pub enum Kind {
    #[error("tuple")]
    Tuple(u8, #[source] Leaf),
    #[error("optional")]
    Optional { source: Option<Leaf> },
    #[error("none")]
    None,
}

#[test]
fn sources() {
    let marked = Marked {
        code: 1,
        cause: Leaf("marked"),
    };
    assert_eq!(marked.code, 1);
    let cases = [
        (source_text(&marked), Some("marked")),
        (
            source_text(&ByName {
                source: Leaf("named"),
            }),
            Some("named"),
        ),
        (
            source_text(&Optional {
                cause: Some(Leaf("some")),
            }),
            Some("some"),
        ),
        (source_text(&Optional { cause: None }), None),
        (source_text(&Kind::Tuple(0, Leaf("tuple"))), Some("tuple")),
        (
            source_text(&Kind::Optional {
                source: Some(Leaf("variant")),
            }),
            Some("variant"),
        ),
        (source_text(&Kind::None), None),
    ];
    for (got, want) in cases.iter() {
        assert_eq!(got.as_ref().map(|s| s.as_str()), *want);
    }
}
