use quarvel::Error;
use std::path::PathBuf;

// An unknown formatting trait is reported inside the format string, at the
// trait, even after placeholders that name fields; no other error follows.
#[derive(Error, Debug)]
#[error("{x} {:Q}", 1)]
pub struct Positional {
    x: u8,
}

#[derive(Error, Debug)]
#[error("{0:q}")]
pub struct Tuple(u8);

#[derive(Error, Debug)]
#[error("{code} {code:q} {path} {type}",)]
pub struct Named {
    code: u8,
    path: PathBuf,
    r#type: u8,
}

#[derive(Error, Debug)]
pub enum Variant {
    #[error("{0} {1:>5Z}")]
    V(PathBuf, u8),
}

// A raw placeholder or a decomposed one beside an unknown trait: the trait
// is the mistake reported, once, at the trait, as for `{type}` by hand.
#[derive(Error, Debug)]
#[error("{r#type} {a:Q}")]
pub struct Raw {
    r#type: u8,
    a: u8,
}

#[derive(Error, Debug)]
#[error("{café} {a:Q}")]
pub struct Decomposed {
    café: Vec<u8>,
    a: u8,
}

fn main() {}
