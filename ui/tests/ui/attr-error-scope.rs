// The derive's errors show in a module without the prelude, beside a
// `compile_error!` macro and `core` module of the user's.

mod strict {
    #![no_implicit_prelude]

    macro_rules! compile_error {
        ($($message:tt)*) => {};
    }

    mod core {}

    #[derive(::std::fmt::Debug, ::quarvel::Error)]
    #[error(123)]
    pub struct T;
}

fn main() {}
