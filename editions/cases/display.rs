//! `Display` from `#[error("...")]`: placeholders naming fields, positional
//! fields, extra arguments and enum variants.

use quarvel::Error;

#[derive(Debug, Error)]
#[error("code {code}, {name:?}")]
pub struct Named {
    code: u8,
    name: &'static str,
}

#[derive(Debug, Error)]
#[error("{0} of {1}")]
pub struct Positional(u8, u8);

#[derive(Debug, Error)]
#[error("{} used of {}", .used, .slots.len())]
pub struct Arguments {
    used: usize,
    slots: Vec<u8>,
}

// A path through its `display()`, a brace as fill, a raw field, a width from
// an argument, a field shown through `{}` and `{:?}`, a bare field name in the
// arguments.
#[derive(Debug, Error)]
#[error("{path} [{n:}>4}] {r#type} [{name:>w$}] {n} {n:?} {}", n, w = 3)]
pub struct Forms {
    path: std::path::PathBuf,
    n: u8,
    r#type: u8,
    name: &'static str,
}

#[derive(Debug, Error)]
pub enum Kind {
    #[error("unit")]
    Unit,
    #[error("tuple {0}")]
    Tuple(u8),
    #[error("named {at}")]
    Named { at: u32 },
}

#[test]
fn formats() {
    let cases = [
        (Named { code: 7, name: "x" }.to_string(), "code 7, \"x\""),
        (Positional(1, 2).to_string(), "1 of 2"),
        (
            Arguments {
                used: 3,
                slots: vec![0; 4],
            }
            .to_string(),
            "3 used of 4",
        ),
        (Kind::Unit.to_string(), "unit"),
        (Kind::Tuple(4).to_string(), "tuple 4"),
        (Kind::Named { at: 9 }.to_string(), "named 9"),
        (
            Forms {
                path: "a/b".into(),
                n: 5,
                r#type: 6,
                name: "x",
            }
            .to_string(),
            "a/b [}}}5] 6 [  x] 5 5 5",
        ),
    ];
    for (shown, want) in cases.iter() {
        assert_eq!(shown, want);
    }
}
