//! Holds no code: the cases of `../cases` run in edition 2021 from
//! `tests/cases.rs`.
