// The example of the crate documentation's section on generated code, which
// shows this expansion.
use quarvel::Error;

#[derive(Debug, Error)]
pub enum FetchError {
    #[error("timed out")]
    Timeout,
    #[error("cannot read the reply")]
    Io(#[from] std::io::Error),
}
