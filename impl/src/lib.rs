//! The implementation crate of `quarvel`: the
//! `#[derive(Error)]` macro. Use it through `quarvel`, which re-exports the
//! macro and holds the items the generated code refers to.
//!
//! The derive itself is computed by a C++ engine linked into this crate. This
//! crate serializes the input tokens, hands them to the engine over a C ABI and
//! rebuilds the engine's answer as a `proc_macro::TokenStream`.

#![warn(missing_docs)]

use std::panic::{self, AssertUnwindSafe};
use std::ptr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

mod wire;

/// Derives `core::error::Error` (and `Display`, `From` where asked for by
/// attributes) for a struct or an enum.
///
/// The attributes are `#[error("format", args...)]`, `#[error(transparent)]`,
/// `#[error(fmt = path)]`, `#[source]`, `#[from]` and `#[backtrace]`; a
/// field named `source` is the source without an attribute. The guide to
/// each of them, with examples, generic bounds, the mistakes the compiler
/// reports and `no_std` use, is the crate documentation of `quarvel`, the
/// crate to depend on, which re-exports this macro: `cargo doc --open -p
/// quarvel` builds it in any crate that depends on it, and from the release
/// on it is on [docs.rs](https://docs.rs/quarvel). The README of `quarvel`
/// shows every attribute with an example.
#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    match panic::catch_unwind(AssertUnwindSafe(|| expand(input))) {
        Ok(Ok(tokens)) => tokens,
        Ok(Err(what)) => internal_error(&what),
        Err(_) => internal_error("panic while bridging to the engine"),
    }
}

fn expand(input: TokenStream) -> Result<TokenStream, String> {
    let encoded = wire::encode(input)?;
    let answer = Answer::run(&encoded.bytes)?;
    let records = wire::Records::new(answer.bytes()?, &encoded.is_token)?;
    wire::build(records, &encoded.origins)
}

/// `::core::compile_error!{"quarvel internal error: <what>"}` at the call site.
fn internal_error(what: &str) -> TokenStream {
    let span = Span::call_site();
    let punct = |ch, spacing| {
        let mut punct = Punct::new(ch, spacing);
        punct.set_span(span);
        TokenTree::Punct(punct)
    };
    let mut message = Literal::string(&format!("quarvel internal error: {what}"));
    message.set_span(span);
    let mut body = Group::new(Delimiter::Brace, TokenTree::Literal(message).into());
    body.set_span(span);
    [
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("core", span)),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("compile_error", span)),
        punct('!', Spacing::Alone),
        TokenTree::Group(body),
    ]
    .into_iter()
    .collect()
}

mod ffi {
    extern "C" {
        /// Runs the derive on one serialized item. Returns 0 and sets
        /// `*out`/`*out_len` to an engine-owned buffer, or nonzero when no
        /// buffer could be allocated.
        pub fn quarvel_derive(
            input: *const u8,
            input_len: usize,
            out: *mut *mut u8,
            out_len: *mut usize,
        ) -> i32;

        /// Frees a buffer returned by `quarvel_derive`.
        pub fn quarvel_free(buf: *mut u8, len: usize);
    }
}

/// The engine's answer buffer, freed by the engine when dropped.
struct Answer {
    ptr: *mut u8,
    len: usize,
}

impl Answer {
    fn run(input: &[u8]) -> Result<Self, String> {
        let mut out: *mut u8 = ptr::null_mut();
        let mut out_len: usize = 0;
        // SAFETY: `input` is valid for reads of `input.len()` bytes for the
        // whole call; `out` and `out_len` are valid, writable locals. The
        // engine does not keep any of these pointers after returning.
        let status =
            unsafe { ffi::quarvel_derive(input.as_ptr(), input.len(), &mut out, &mut out_len) };
        if status != 0 {
            return Err(format!(
                "the engine could not allocate its answer (status {status})"
            ));
        }
        if out.is_null() {
            return if out_len == 0 {
                Ok(Answer { ptr: out, len: 0 })
            } else {
                Err(format!(
                    "the engine answered a null buffer of {out_len} bytes"
                ))
            };
        }
        Ok(Answer {
            ptr: out,
            len: out_len,
        })
    }

    fn bytes(&self) -> Result<&[u8], String> {
        if self.ptr.is_null() {
            return Ok(&[]);
        }
        if self.len > isize::MAX as usize {
            return Err(format!(
                "the engine answered an impossible length {}",
                self.len
            ));
        }
        // SAFETY: the engine returned `ptr` as a buffer of `len` initialized
        // bytes that stays valid and unmodified until `quarvel_free`, which
        // only runs in `drop`, after every borrow of `self` has ended. `ptr`
        // is non-null and `len` fits in `isize`.
        Ok(unsafe { std::slice::from_raw_parts(self.ptr, self.len) })
    }
}

impl Drop for Answer {
    fn drop(&mut self) {
        if !self.ptr.is_null() {
            // SAFETY: `ptr`/`len` are exactly what `quarvel_derive` returned,
            // and this is the only place that frees them, once.
            unsafe { ffi::quarvel_free(self.ptr, self.len) };
        }
    }
}
