//! `#[from]` conversions, by `?` and by name, with an `Option` field.

use std::fmt;
use std::num::ParseIntError;

use quarvel::Error;

use super::support::source_text;

#[derive(Debug, Error)]
#[error("formatting")]
pub struct Formatting(#[from] fmt::Error);

#[derive(Debug, Error)]
#[error("maybe")]
pub struct Maybe {
    #[from]
    source: Option<fmt::Error>,
}

#[derive(Debug, Error)]
pub enum Config {
    #[error("number")]
    Number(#[from] ParseIntError),
    #[error("format")]
    Format {
        #[from]
        cause: Formatting,
    },
}

fn port(text: &str) -> Result<u16, Config> {
    Ok(text.parse()?)
}

#[test]
fn conversions() {
    assert_eq!(port("80").unwrap(), 80);
    let number = port("x").unwrap_err();
    assert!(matches!(number, Config::Number(_)));
    assert_eq!(
        source_text(&number).unwrap(),
        "invalid digit found in string"
    );
    let format = Config::from(Formatting::from(fmt::Error));
    assert_eq!(source_text(&format).unwrap(), "formatting");
    assert!(Maybe::from(fmt::Error).source.is_some());
}
