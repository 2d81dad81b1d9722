//! The cases in edition 2024.

#[path = "../../cases/mod.rs"]
mod cases;
