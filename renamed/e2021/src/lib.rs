//! quarvel renamed to `qv` in edition 2021: the alias puts `quarvel` in the
//! extern prelude, where the generated `::quarvel` paths look; the derive
//! itself may be named through either name.

extern crate qv as quarvel;

#[path = "../../case.rs"]
pub mod case;

/// Derived through the dependency's own name.
#[derive(Debug, qv::Error)]
#[error("limit {0} reached")]
pub struct Limit(pub u32);

#[cfg(test)]
#[test]
fn derives_through_the_dependency_name() {
    assert_eq!(Limit(3).to_string(), "limit 3 reached");
}
