//! quarvel renamed to `qv` in edition 2018: the alias puts `quarvel` in the
//! extern prelude, where the generated `::quarvel` paths look; the derive
//! itself may be named through either name.

extern crate qv as quarvel;

#[path = "../../case.rs"]
pub mod case;

#[path = "../../via_dependency_name.rs"]
pub mod via_dependency_name;
