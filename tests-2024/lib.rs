//! Holds no code: the tests live in `tests/`, compiled as edition 2024 code,
//! apart from the published crates, which are edition 2021.
