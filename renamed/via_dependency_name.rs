//! The derive named through the dependency's own name, which editions 2018
//! and later resolve through the extern prelude.

/// Derived through the dependency's own name.
#[derive(Debug, qv::Error)]
#[error("limit {0} reached")]
pub struct Limit(pub u32);

#[cfg(test)]
#[test]
fn derives_through_the_dependency_name() {
    assert_eq!(Limit(3).to_string(), "limit 3 reached");
}
