//! Holds no code: the cases of `../cases` run in edition 2024 from
//! `tests/cases.rs`.
