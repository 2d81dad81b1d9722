//! Holds no code: the compile-fail cases live in `tests/ui/` and run through
//! `tests/compile_fail.rs`, apart from the published crates so that their
//! users never build the test harness.
