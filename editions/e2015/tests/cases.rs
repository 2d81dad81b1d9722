//! The cases in edition 2015, where `use` paths start at the crate root:
//! the crates they name are declared there.

extern crate quarvel;
extern crate quarvel_e2015;

#[path = "../../cases/mod.rs"]
mod cases;
