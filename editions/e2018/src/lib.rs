//! Holds no code: the cases of `../cases` run in edition 2018 from
//! `tests/cases.rs`.
