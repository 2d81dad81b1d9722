//! Defines a few error types with `#[derive(Error)]` and prints each error
//! followed by its `source()` chain.

use std::error::Error as StdError;
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

use quarvel::Error;

/// A configuration file could not be read.
#[derive(Debug, Error)]
#[error("cannot read config {path}")]
pub struct ReadConfig {
    path: PathBuf,
    source: io::Error,
}

/// A setting had a value that does not parse.
#[derive(Debug, Error)]
#[error("setting `{key}` is not a number")]
pub struct BadSetting {
    key: String,
    #[source]
    cause: ParseIntError,
}

/// Why a request failed.
#[derive(Debug, Error)]
pub enum RequestError {
    /// The configuration was unusable.
    #[error("request not sent")]
    Config(#[from] ReadConfig),
    /// A setting was wrong; shown as the setting's own message.
    #[error(transparent)]
    Setting(#[from] BadSetting),
    /// The server answered with an error status.
    #[error("server answered {code}{}", if *.code >= 500 { " (try again later)" } else { "" })]
    Status { code: u16 },
}

fn report(error: &dyn StdError) {
    println!("error: {error}");
    let mut source = error.source();
    while let Some(cause) = source {
        println!("  caused by: {cause}");
        source = cause.source();
    }
}

fn load() -> Result<u16, RequestError> {
    let read = ReadConfig {
        path: PathBuf::from("/etc/demo/config.toml"),
        source: io::Error::new(io::ErrorKind::NotFound, "no such file"),
    };
    Err(read)?
}

fn port() -> Result<u16, RequestError> {
    let cause = "80a".parse::<u16>().unwrap_err();
    Err(BadSetting {
        key: "port".into(),
        cause,
    })?
}

fn main() {
    for result in [load(), port(), Err(RequestError::Status { code: 503 })] {
        if let Err(error) = result {
            report(&error);
        }
    }
}
