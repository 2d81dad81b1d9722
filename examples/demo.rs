//! Defines a few error types with `#[derive(Error)]` and prints each error
//! followed by its `source()` chain.

use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::path::PathBuf;

use quarvel::Error;

/// A configuration file could not be read.
#[derive(Debug, Error)]
pub struct ReadConfig {
    path: PathBuf,
    source: io::Error,
}

/// Why a request failed.
#[derive(Debug, Error)]
pub enum RequestError {
    /// The configuration was unusable.
    Config(#[source] ReadConfig),
    /// The server answered with an error status.
    Status { code: u16 },
}

// TODO(engine): derive once generation lands
impl fmt::Display for ReadConfig {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(f, "cannot read config {}", self.path.display())
    }
}

// TODO(engine): derive once generation lands
impl fmt::Display for RequestError {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        match self {
            RequestError::Config(_) => f.write_str("request not sent"),
            RequestError::Status { code } => write!(f, "server answered {code}"),
        }
    }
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
    let read = ReadConfig {
        path: PathBuf::from("/etc/demo/config.toml"),
        source: io::Error::new(io::ErrorKind::NotFound, "no such file"),
    };
    report(&RequestError::Config(read));
    report(&RequestError::Status { code: 503 });
}
