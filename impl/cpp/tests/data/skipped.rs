// Derives of `Error` that quarvel-expand does not expand, each with a note;
// the items at the top level and in inline modules are expanded silently.
use quarvel::Error;

#[derive(Debug, Error)]
#[error("top")]
pub struct Top;

mod inline {
    #[derive(Debug, quarvel::Error)]
    #[error("in a module")]
    pub struct InModule;
}

macro_rules! define {
    ($name:ident) => {
        #[derive(Debug, Error)]
        #[error("defined")]
        pub struct $name;
    };
}

wrap! {
    mod hidden {
        #[derive(Debug, Error)]
        pub enum InInvocation {}
    }
}

#[cfg_attr(feature = "errors", derive(Error))]
#[derive(Debug)]
pub struct Conditional;

// Expanded; only the `cfg_attr` is not evaluated.
#[derive(Debug, Error)]
#[cfg_attr(all(), derive(Error))]
#[error("both")]
pub struct Both;

fn local() {
    #[derive(Debug, Error)]
    #[error("local")]
    struct Local;
}

#[derive(Error)]
type Alias = Top;
