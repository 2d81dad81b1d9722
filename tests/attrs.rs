//! Attributes that are not the derive's own are left alone: other derives'
//! `from(...)` forms, paths that merely end in `error`, documentation and
//! lint attributes. Were any of them read as a helper attribute, these items
//! would not compile. Raw names are the helpers themselves, as the compiler
//! resolves them.

use std::fmt::{self, Display};

use quarvel::Error;

/// A type with documentation on every node.
#[derive(Debug, Error)]
#[doc = "More documentation."]
#[rust_analyzer::error]
#[allow(dead_code)]
pub struct Documented {
    /// Taken as `#[from]`, this field would need to be the only one.
    #[from(other)]
    code: u8,
    #[from = "other"]
    #[rust_analyzer::error]
    detail: &'static str,
}

#[derive(Debug, Error)]
pub enum Kinds {
    /// Documentation on a variant.
    #[rust_analyzer::error]
    Plain,
    Pair(#[from(other)] u8, #[doc = "second"] u16),
}

impl Display for Documented {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "{} {}", self.code, self.detail)
    }
}

impl Display for Kinds {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            Kinds::Plain => f.write_str("plain"),
            Kinds::Pair(a, b) => write!(f, "{a} {b}"),
        }
    }
}

#[test]
fn other_attributes_are_ignored() {
    let documented = Documented {
        code: 1,
        detail: "x",
    };
    assert_eq!(documented.to_string(), "1 x");
    assert_eq!(Kinds::Plain.to_string(), "plain");
    assert_eq!(Kinds::Pair(2, 3).to_string(), "2 3");
}

#[derive(Debug, Error)]
#[r#error("raw {0}")]
pub struct Raw(#[r#from] std::fmt::Error);

#[test]
fn raw_helper_names_are_the_helpers() {
    let e = Raw::from(fmt::Error);
    assert_eq!(
        e.to_string(),
        "raw an error occurred when formatting an argument"
    );
    assert!(std::error::Error::source(&e).is_some());
}
