//! Errors the cases wrap.

use std::error::Error as StdError;
use std::fmt;

/// A hand-written error with a message and no source.
#[derive(Debug)]
pub struct Leaf(pub &'static str);

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl StdError for Leaf {}

/// The message of `error`'s source, if it has one.
pub fn source_text(error: &dyn StdError) -> Option<String> {
    error.source().map(|source| source.to_string())
}
