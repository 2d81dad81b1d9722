//! Generated code names everything by absolute paths: it builds without
//! warnings in a crate that shadows the prelude's names and `fmt`.

#![deny(warnings)]
#![allow(dead_code)]

type Result = ();
type Option = ();
struct Some;
struct None;
struct Error;
mod fmt {}
mod core {}

#[derive(quarvel::Error, Debug)]
#[error("leaf")]
pub struct Leaf;

#[derive(quarvel::Error, Debug)]
#[error("struct {code} {cause:?}")]
pub struct Struct {
    code: u8,
    #[source]
    cause: ::core::option::Option<Leaf>,
}

#[derive(quarvel::Error, Debug)]
#[error(transparent)]
pub struct Transparent(Leaf);

#[derive(quarvel::Error, Debug)]
pub enum Enum<T> {
    #[error("from")]
    From(#[from] Leaf),
    #[error("generic {0}")]
    Generic(#[source] T),
    #[error(transparent)]
    Transparent(Transparent),
    #[error("unit")]
    Unit,
}

#[test]
fn builds_and_works() {
    let e: Enum<Leaf> = Leaf.into();
    assert_eq!(
        ::std::string::ToString::to_string(&Enum::Generic::<Leaf>(Leaf)),
        "generic leaf"
    );
    let source = ::std::error::Error::source(&e);
    assert!(source.is_some());
    let s = Struct {
        code: 1,
        cause: ::core::option::Option::None,
    };
    assert_eq!(::std::string::ToString::to_string(&s), "struct 1 None");
}
