//! The cases in edition 2021.

#[path = "../../cases/mod.rs"]
mod cases;
