use quarvel::Error;

// Attributes a macro passes in as `$m:meta` fragments are refused as they are
// when written out, at the caller's tokens.
macro_rules! with_attrs {
    ($(#[$sm:meta])* $name:ident($(#[$fm:meta])* $t:ty)) => {
        #[derive(Debug, Error)]
        $(#[$sm])*
        pub struct $name($(#[$fm])* $t);
    };
}

with_attrs!(#[error("on the struct")] #[from] OnStruct(std::io::Error));
with_attrs!(#[error("arguments")] SourceArgs(#[source(x)] std::io::Error));
with_attrs!(#[error("twice")] TwoBacktraces(#[backtrace] #[backtrace] std::backtrace::Backtrace));
with_attrs!(#[error] Bare(u8));

fn main() {}
