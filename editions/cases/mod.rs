//! Cases of the derive written once and compiled in every edition: each
//! `editions/e<year>` crate includes this module from its `tests/cases.rs`,
//! and `cargo test --workspace` runs them all.
//!
//! A case is a `#[test]` in one of the files below; a new file is listed
//! here. The files are read alike by every edition when they name items
//! through a crate (`std::`, `quarvel::`) or `super::`, never through
//! `crate::` or a leading `::`, write `dyn` for trait objects, and give
//! `panic!` and `assert!` a format string only with arguments (a one-argument
//! `panic!("{x}")` is not formatted before 2021).

mod backtrace;
mod display;
mod foreign_macro;
mod from;
mod generics;
mod macros;
mod source;
mod support;
mod transparent;
