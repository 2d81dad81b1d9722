use quarvel::Error;

// `{value:?}` asks `T: Debug` of the display implementation, and nothing more.
#[derive(Error)]
#[error("{value:?}")]
pub struct Wrapper<T> {
    value: T,
}

impl<T> std::fmt::Debug for Wrapper<T> {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("Wrapper")
    }
}

pub struct NotDebug;

fn shown(value: impl std::fmt::Display) -> String {
    value.to_string()
}

fn main() {
    let _ = shown(Wrapper { value: NotDebug });
}
