//! A library-style error hierarchy: each layer has its own error type, and
//! `?` converts the lower layer's errors through the `From` impls that
//! `#[from]` derives. The program loads a small inventory from text and
//! prints each failure with its `source()` chain.

use std::error::Error as StdError;
use std::num::ParseIntError;

use quarvel::Error;

mod parse {
    use super::*;

    /// A line that does not read as `name = count`.
    #[derive(Debug, Error)]
    pub enum LineError {
        #[error("missing `=`")]
        NoEquals,
        #[error("empty item name")]
        EmptyName,
        #[error("bad count `{text}`")]
        Count {
            text: String,
            #[source]
            cause: ParseIntError,
        },
    }

    pub fn line(line: &str) -> Result<(String, u32), LineError> {
        let (name, count) = line.split_once('=').ok_or(LineError::NoEquals)?;
        let name = name.trim();
        if name.is_empty() {
            return Err(LineError::EmptyName);
        }
        let text = count.trim();
        let count = text.parse().map_err(|cause| LineError::Count {
            text: text.to_owned(),
            cause,
        })?;
        Ok((name.to_owned(), count))
    }
}

mod inventory {
    use super::*;

    /// Where in the input a line failed.
    #[derive(Debug, Error)]
    #[error("line {number}")]
    pub struct AtLine {
        pub number: usize,
        pub source: parse::LineError,
    }

    /// Why an inventory could not be loaded.
    #[derive(Debug, Error)]
    pub enum LoadError {
        #[error("cannot parse the inventory")]
        Parse(#[from] AtLine),
        #[error("`{0}` is listed twice")]
        Duplicate(String),
        #[error("the inventory is empty")]
        Empty,
    }

    pub fn load(text: &str) -> Result<Vec<(String, u32)>, LoadError> {
        let mut items: Vec<(String, u32)> = Vec::new();
        for (index, line) in text.lines().enumerate() {
            if line.trim().is_empty() {
                continue;
            }
            let (name, count) = parse::line(line).map_err(|source| AtLine {
                number: index + 1,
                source,
            })?;
            if items.iter().any(|(known, _)| *known == name) {
                return Err(LoadError::Duplicate(name));
            }
            items.push((name, count));
        }
        if items.is_empty() {
            return Err(LoadError::Empty);
        }
        Ok(items)
    }
}

/// The application's error: the library's errors pass through unchanged.
#[derive(Debug, Error)]
pub enum AppError {
    #[error(transparent)]
    Load(#[from] inventory::LoadError),
    #[error("only {total} items in stock, {needed} needed")]
    Short { total: u32, needed: u32 },
}

fn check_stock(text: &str, needed: u32) -> Result<u32, AppError> {
    let total = inventory::load(text)?.iter().map(|(_, count)| count).sum();
    if total < needed {
        return Err(AppError::Short { total, needed });
    }
    Ok(total)
}

fn report(error: &dyn StdError) {
    println!("error: {error}");
    let mut source = error.source();
    while let Some(cause) = source {
        println!("  caused by: {cause}");
        source = cause.source();
    }
}

fn main() {
    let inputs = [
        "bolts = 40\nnuts = 25\n",
        "bolts = 40\nnuts = lots\n",
        "bolts = 40\n = 3\n",
        "bolts = 40\nbolts = 2\n",
        "\n\n",
        "bolts = 4\n",
    ];
    for text in inputs {
        match check_stock(text, 10) {
            Ok(total) => println!("ok: {total} items"),
            Err(error) => report(&error),
        }
    }
}
