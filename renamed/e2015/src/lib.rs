//! quarvel renamed to `qv` in edition 2015: the alias is also the name that
//! `use` paths, which start at the crate root, find.

extern crate qv as quarvel;

#[path = "../../case.rs"]
pub mod case;
