//! Inputs the derive must reject, with the diagnostics it must give.

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
