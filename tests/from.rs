//! `?` converting through the generated `From` implementations.

use std::error::Error as StdError;
use std::io;
use std::num::ParseIntError;
use std::str::Utf8Error;

use quarvel::Error;

#[derive(Error, Debug)]
#[error("io")]
struct IoError(#[from] io::Error);

#[derive(Error, Debug)]
#[error("parse")]
struct ParseError {
    #[from]
    source: ParseIntError,
}

#[derive(Error, Debug)]
#[error("maybe utf8")]
struct MaybeUtf8 {
    #[from]
    source: Option<Utf8Error>,
}

#[derive(Error, Debug)]
enum AppError {
    #[error("io")]
    Io(#[from] io::Error),
    #[error("parse")]
    Parse {
        #[from]
        source: ParseIntError,
    },
    #[error("utf8")]
    Utf8(#[from] Option<Utf8Error>),
    #[error("other")]
    Other,
}

/// Conversions of items with a lifetime parameter.
#[derive(Error, Debug)]
enum Borrowed<'a> {
    #[error("text")]
    Text(&'a str),
    #[error("parse")]
    Parse(#[from] ParseIntError),
}

fn io_failure() -> io::Result<()> {
    Err(io::Error::other("disk"))
}

fn bad_utf8() -> Result<(), Utf8Error> {
    let bytes = vec![0xff];
    std::str::from_utf8(&bytes).map(drop)
}

#[test]
fn struct_conversions() {
    fn io() -> Result<(), IoError> {
        io_failure()?;
        Ok(())
    }
    fn parse() -> Result<u8, ParseError> {
        Ok("x".parse::<u8>()?)
    }
    fn utf8() -> Result<(), MaybeUtf8> {
        Ok(bad_utf8()?)
    }
    assert_eq!(io().unwrap_err().0.to_string(), "disk");
    assert_eq!(
        parse().unwrap_err().source.to_string(),
        "invalid digit found in string"
    );
    let e = utf8().unwrap_err();
    assert!(e.source.is_some());
    assert!(e.source().is_some());
}

#[test]
fn variant_conversions() {
    fn io() -> Result<(), AppError> {
        io_failure()?;
        Ok(())
    }
    fn parse() -> Result<u8, AppError> {
        Ok("x".parse::<u8>()?)
    }
    fn utf8() -> Result<(), AppError> {
        Ok(bad_utf8()?)
    }
    assert!(matches!(io(), Err(AppError::Io(e)) if e.to_string() == "disk"));
    assert!(matches!(parse(), Err(AppError::Parse { .. })));
    assert!(matches!(utf8(), Err(AppError::Utf8(Some(_)))));
    assert!(AppError::Other.source().is_none());
}

#[test]
fn conversions_of_items_with_lifetimes() {
    fn parse(text: &str) -> Result<u8, Borrowed<'_>> {
        if text.is_empty() {
            return Err(Borrowed::Text(text));
        }
        Ok(text.parse::<u8>()?)
    }
    assert!(matches!(parse("x"), Err(Borrowed::Parse(_))));
    assert!(matches!(parse(""), Err(Borrowed::Text(""))));
}
