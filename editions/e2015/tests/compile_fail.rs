//! The derive's own errors in edition 2015, where no `::core` path starts at
//! the crate root: each is reported at the user's tokens alone.

#[test]
fn ui() {
    trybuild::TestCases::new().compile_fail("tests/ui/*.rs");
}
