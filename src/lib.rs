//! `#[derive(Error)]` for the standard [`Error`](core::error::Error) trait.
//!
//! You write the error type; the derive writes its `Error`, `Display` and
//! `From` implementations from a few attributes:
//!
//! ```
//! use quarvel::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum LoadError {
//!     #[error("cannot read the file")]
//!     Io(#[from] std::io::Error),
//!     #[error("bad header {found:?}, expected {expected:#x}")]
//!     Header { found: u32, expected: u32 },
//!     #[error(transparent)]
//!     Other(Box<dyn std::error::Error + Send + Sync>),
//! }
//!
//! let error = LoadError::Header { found: 7, expected: 255 };
//! assert_eq!(error.to_string(), "bad header 7, expected 0xff");
//!
//! let io = std::io::Error::new(std::io::ErrorKind::NotFound, "gone");
//! let error = LoadError::from(io);
//! assert_eq!(std::error::Error::source(&error).unwrap().to_string(), "gone");
//! ```
//!
//! The generated code is what you would write by hand: no trait objects, no
//! allocation, nothing the derive adds to your public API. The type still
//! needs `Debug`, which the error trait requires: derive it beside `Error`.
//!
//! `quarvel::Error` is only the derive macro, and macros live in another
//! namespace than traits: `use std::error::Error;` and `use quarvel::Error;`
//! stand side by side, and `Error` names the macro in `#[derive(...)]` and
//! the trait elsewhere.
//!
//! ```
//! use quarvel::Error;
//! use std::error::Error;
//!
//! #[derive(Debug, Error)]
//! #[error("not found")]
//! pub struct NotFound;
//!
//! fn boxed() -> Box<dyn Error + Send + Sync> {
//!     Box::new(NotFound)
//! }
//!
//! assert_eq!(boxed().to_string(), "not found");
//! assert!(boxed().source().is_none());
//! ```
//!
//! Two programs in the package's `examples/` show the derive at work:
//! [`demo.rs`](https://github.com/quarvel/quarvel/blob/main/examples/demo.rs)
//! (`cargo run --example demo` in a clone of the repository) prints errors of
//! every kind with their `source()` chains, and
//! [`hierarchy.rs`](https://github.com/quarvel/quarvel/blob/main/examples/hierarchy.rs)
//! (`cargo run --example hierarchy`) is a library-style hierarchy in which
//! each layer has its own error type and `?` converts the lower layer's
//! errors through `#[from]`.
//!
//! # Attributes at a glance
//!
//! | attribute | where it may stand | what it does |
//! |---|---|---|
//! | `#[error("format", args...)]` | a struct, a variant; an enum, for its variants without one | writes `Display` |
//! | `#[error(transparent)]` | a struct or variant of exactly one field; an enum, for its variants without a format | forwards `Display` and `source()` to that field |
//! | `#[error(fmt = path)]` | a variant; an enum, for its variants without a format | writes `Display` by calling `path(&field, ..., formatter)` |
//! | `#[source]` | one field of a struct or variant | the field `source()` returns; without it, a field named `source` |
//! | `#[from]` | one field of a struct or variant that holds nothing else but a backtrace | adds `From<FieldType>` (`From<E>` for `Option<E>`); the field is the source |
//! | `#[backtrace]` | one field of a struct or variant | the field is the backtrace; without it, a field of type `Backtrace`; needed for `Option<Backtrace>` |
//!
//! A struct or variant takes at most one of the three `#[error(...)]` forms,
//! and a field none of them; `#[source]`, `#[from]` and `#[backtrace]` stand
//! only on fields, each on one field at most. A field may carry several:
//! `#[from]` with `#[source]`, or `#[backtrace]` on the source.
//!
//! # `#[error("...")]`: the message
//!
//! On a struct, or on each variant of an enum, `#[error("format", args...)]`
//! writes `Display` with [`write!`](core::write) syntax, where placeholders
//! may name the fields directly:
//!
//! | placeholder | shows |
//! |---|---|
//! | `{code}` | the named field `code` with `Display` |
//! | `{0}`, `{1}` | the fields of a tuple struct or variant |
//! | `{code:?}`, `{code:#x}`, `{name:>8}`, `{ptr:p}` | the field with any format spec and trait |
//! | `{r#type}` or `{type}` | a raw field name, with or without `r#` |
//! | `{{` and `}}` | literal braces |
//! | `{self:?}` | the whole value (a `Display` of `self` would recurse) |
//!
//! A `Path` or `PathBuf` field shown with `{}` shows as its `display()`, also
//! behind a reference, `Box`, `Rc`, `Arc` or `Cow`.
//!
//! ```
//! # use quarvel::Error;
//! # use std::path::PathBuf;
//! #[derive(Debug, Error)]
//! #[error("{path}: line {line}, column {col:>3}, found {found:?}")]
//! pub struct SyntaxError {
//!     path: PathBuf,
//!     line: u32,
//!     col: u32,
//!     found: char,
//! }
//!
//! #[derive(Debug, Error)]
//! #[error("status {0} from {1:?}")]
//! pub struct Status(u16, &'static str);
//!
//! let e = SyntaxError { path: "a.toml".into(), line: 3, col: 7, found: '}' };
//! assert_eq!(e.to_string(), "a.toml: line 3, column   7, found '}'");
//! assert_eq!(Status(404, "/x").to_string(), "status 404 from \"/x\"");
//! ```
//!
//! ## Extra arguments and `.field`
//!
//! After the format string come the arguments of `write!`, positional or
//! named. In them, `.field` (or `.0`) stands for a field of the value, and any
//! expression may use it:
//!
//! ```
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! #[error("{} of {} slots used ({percent}%)", .used, .slots.len(), percent = .used * 100 / .slots.len())]
//! pub struct Full {
//!     used: usize,
//!     slots: Vec<u8>,
//! }
//!
//! let e = Full { used: 3, slots: vec![0; 4] };
//! assert_eq!(e.to_string(), "3 of 4 slots used (75%)");
//! ```
//!
//! A named argument takes precedence over a field of the same name.
//!
//! ## Enum-level formats
//!
//! `#[error(...)]` on the enum itself is the format of every variant that has
//! none of its own; each variant reads the placeholders against its own
//! fields.
//!
//! ```
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! #[error("stage {0} failed")]
//! pub enum Stage {
//!     Parse(u8),
//!     Check(u16),
//!     #[error("stopped at {at}")]
//!     Stopped { at: u32 },
//! }
//!
//! assert_eq!(Stage::Check(2).to_string(), "stage 2 failed");
//! assert_eq!(Stage::Stopped { at: 9 }.to_string(), "stopped at 9");
//! ```
//!
//! Once one variant of an enum has a format, every variant needs one (its
//! own, the enum's, or `transparent`). An enum or struct without any
//! `#[error(...)]` gets no `Display`, so that you can write your own.
//!
//! # `#[error(transparent)]`: forward to the inner error
//!
//! A struct or variant with exactly one field can forward both `Display` and
//! `source()` to that field, which must be an error. The outer error then
//! reads exactly as the inner one; it is the usual form for an "other" case
//! and for opaque wrappers that hide their representation.
//!
//! ```
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! #[error(transparent)]
//! pub struct Opaque(#[from] Inner);
//!
//! #[derive(Debug, Error)]
//! enum Inner {
//!     #[error("disk full")]
//!     Full,
//! }
//!
//! assert_eq!(Opaque::from(Inner::Full).to_string(), "disk full");
//! ```
//!
//! # `#[error(fmt = path)]`: a formatter function
//!
//! On an enum or a variant, `fmt = path` formats through a function that takes
//! a reference to each field, in order, and the formatter last:
//!
//! ```
//! # use quarvel::Error;
//! use std::fmt;
//!
//! #[derive(Debug, Error)]
//! pub enum Limit {
//!     #[error(fmt = show_range)]
//!     Range { low: i32, high: i32 },
//!     #[error("no limit")]
//!     None,
//! }
//!
//! fn show_range(low: &i32, high: &i32, f: &mut fmt::Formatter) -> fmt::Result {
//!     if low == high {
//!         write!(f, "exactly {low}")
//!     } else {
//!         write!(f, "between {low} and {high}")
//!     }
//! }
//!
//! assert_eq!(Limit::Range { low: 2, high: 2 }.to_string(), "exactly 2");
//! ```
//!
//! A struct has no `fmt = path`: write its `Display` by hand instead.
//!
//! The function receives every field by reference, `&u32` for a `u32` field,
//! which clippy's pedantic lint `trivially_copy_pass_by_ref` flags, since a
//! small `Copy` value could be passed as it is. Allow the lint on the
//! function, or make the function generic over the field's type, which the
//! lint leaves alone:
//!
//! ```
//! # use quarvel::Error;
//! use std::fmt;
//!
//! #[derive(Debug, Error)]
//! pub enum Timing {
//!     #[error(fmt = show_millis)]
//!     Slow { millis: u32 },
//!     #[error(fmt = show_pair)]
//!     Between(u16, u16),
//! }
//!
//! #[allow(clippy::trivially_copy_pass_by_ref)]
//! fn show_millis(millis: &u32, f: &mut fmt::Formatter) -> fmt::Result {
//!     write!(f, "took {millis} ms")
//! }
//!
//! fn show_pair<T: fmt::Display>(low: &T, high: &T, f: &mut fmt::Formatter) -> fmt::Result {
//!     write!(f, "between {low} and {high} ms")
//! }
//!
//! assert_eq!(Timing::Slow { millis: 900 }.to_string(), "took 900 ms");
//! assert_eq!(Timing::Between(5, 9).to_string(), "between 5 and 9 ms");
//! ```
//!
//! # `#[source]`: the cause
//!
//! `source()` returns the field marked `#[source]` (or `#[from]`), or else a
//! field named `source`, which needs no attribute. The field's type must be
//! an error: a type that implements `Error`, a `dyn Error` behind a pointer
//! such as `Box<dyn Error + Send + Sync>`, or anything that dereferences to
//! one. A type without a source field returns `None`; so does one whose
//! error field has another name, such as `err`, and no `#[source]`, which
//! compiles without a word.
//!
//! ```
//! # use quarvel::Error;
//! # use std::error::Error as _;
//! #[derive(Debug, Error)]
//! #[error("setting `{key}` is not a number")]
//! pub struct BadSetting {
//!     key: String,
//!     #[source]
//!     cause: std::num::ParseIntError,
//! }
//!
//! let cause = "x".parse::<u8>().unwrap_err();
//! let e = BadSetting { key: "port".into(), cause };
//! assert_eq!(e.source().unwrap().to_string(), "invalid digit found in string");
//!
//! #[derive(Debug, Error)]
//! #[error("cannot save")]
//! pub struct SaveError {
//!     err: std::io::Error, // neither named `source` nor marked: no source
//! }
//!
//! let e = SaveError { err: std::io::Error::other("disk full") };
//! assert!(e.source().is_none());
//! ```
//!
//! ## Adding context
//!
//! A lower error often lacks what the caller knows, such as the file it was
//! reading. Give the variant that context as fields beside the source and
//! build it with `map_err` where the lower error appears; `#[from]` suits a
//! variant that adds nothing to its source.
//!
//! ```
//! # use quarvel::Error;
//! use std::path::{Path, PathBuf};
//!
//! #[derive(Debug, Error)]
//! pub enum LoadError {
//!     #[error("cannot read {path}")]
//!     Read { path: PathBuf, source: std::io::Error },
//!     #[error("bad port number")]
//!     Port(#[from] std::num::ParseIntError),
//! }
//!
//! fn load_port(path: &Path) -> Result<u16, LoadError> {
//!     let text = std::fs::read_to_string(path).map_err(|source| LoadError::Read {
//!         path: path.to_path_buf(),
//!         source,
//!     })?;
//!     Ok(text.trim().parse()?)
//! }
//!
//! let error = load_port(Path::new("/no/such/port.txt")).unwrap_err();
//! assert_eq!(error.to_string(), "cannot read /no/such/port.txt");
//! ```
//!
//! ## `Option` sources
//!
//! A source of type `Option<E>` is a source while it holds a value:
//! `source()` returns `None` for `None`.
//!
//! ```
//! # use quarvel::Error;
//! # use std::error::Error as _;
//! #[derive(Debug, Error)]
//! #[error("request failed")]
//! pub struct RequestFailed {
//!     source: Option<std::io::Error>,
//! }
//!
//! assert!(RequestFailed { source: None }.source().is_none());
//! let io = std::io::Error::other("reset");
//! assert!(RequestFailed { source: Some(io) }.source().is_some());
//! ```
//!
//! # `#[from]`: conversions for `?`
//!
//! `#[from]` on a field makes it the source and adds `impl From<FieldType>`,
//! so that `?` converts the field's error into yours. The struct or variant
//! may hold nothing else but a backtrace, which the conversion captures. For
//! an `Option<E>` field the conversion is `From<E>`.
//!
//! ```
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! pub enum ConfigError {
//!     #[error("cannot read the config")]
//!     Io(#[from] std::io::Error),
//!     #[error("bad number")]
//!     Number(#[from] std::num::ParseIntError),
//! }
//!
//! fn port(text: &str) -> Result<u16, ConfigError> {
//!     Ok(text.trim().parse()?)
//! }
//!
//! assert_eq!(port(" 80 ").unwrap(), 80);
//! assert!(matches!(port("x"), Err(ConfigError::Number(_))));
//! ```
//!
//! Two variants cannot both be `#[from]` the same type: the two `From`
//! implementations would conflict.
//!
//! # `#[backtrace]`: a captured backtrace
//!
//! A field whose type is named `Backtrace` (such as
//! `std::backtrace::Backtrace`) is the error's backtrace; `#[backtrace]` marks
//! another field instead, which must hold one: a `Backtrace` under any name,
//! an `Option` of one (which without the mark is a field like any other), or
//! a `Box`, `Rc`, `Arc` or reference to one (a field of another type is a
//! compile error at its type, on every compiler). A field found by its
//! type's name alone may be of another type, such as another crate's
//! `Backtrace`: it builds on every compiler and is offered to callers only
//! when it holds a `std::backtrace::Backtrace`. A `From` conversion fills the
//! field with `Backtrace::capture()`, on every compiler:
//!
//! ```
//! # use quarvel::Error;
//! use std::backtrace::Backtrace;
//!
//! #[derive(Debug, Error)]
//! #[error("read failed")]
//! pub struct ReadError {
//!     #[from]
//!     source: std::io::Error,
//!     backtrace: Backtrace,
//! }
//!
//! let e = ReadError::from(std::io::Error::other("disk"));
//! println!("{}", e.backtrace);
//! ```
//!
//! Offering the backtrace to callers through
//! [`Error::provide`](core::error::Error) needs the unstable
//! `error_generic_member_access` feature. Where the compiler has it (a nightly
//! compiler, such as docs.rs builds with), the derived `provide` method offers
//! the backtrace, after forwarding the request to the source. The crate that
//! derives enables nothing, so it builds unchanged on stable and nightly;
//! only code that asks for the backtrace uses the feature:
//!
//! ```ignore
//! #![feature(error_generic_member_access)]
//!
//! let backtrace = std::error::request_ref::<Backtrace>(&error);
//! ```
//!
//! On a stable compiler no `provide` method is generated and the field is
//! kept like any other.
//!
//! A crate that enables `#![feature(error_generic_member_access)]` only for
//! its derived errors no longer needs the gate: on nightly it is then
//! reported as "feature `error_generic_member_access` is declared but not
//! used" (the `unused_features` lint, an error under `-D warnings`). Drop the
//! gate, or keep it where the crate's own code uses the request API.
//!
//! # Generics and inferred bounds
//!
//! Generic error types get `where` clauses inferred from their use: a
//! type parameter shown with `{}` must be `Display`, with `{:?}` `Debug`, a
//! generic source must be `Error + 'static`, and a transparent field an error.
//! A field that borrows (`&'a T`, `&'a mut T`) is bounded through what it
//! borrows (`T: Debug`), so borrowed and owned fields of one type mix freely.
//! The implementations then hold exactly for the type arguments that allow
//! them, and you write no bounds on the type itself.
//!
//! ```
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! #[error("invalid value {value}")]
//! pub struct Invalid<T> {
//!     value: T,
//! }
//!
//! #[derive(Debug, Error)]
//! #[error("while {action}")]
//! pub struct Context<E> {
//!     action: &'static str,
//!     source: E,
//! }
//!
//! assert_eq!(Invalid { value: 4 }.to_string(), "invalid value 4");
//! let e = Context { action: "saving", source: Invalid { value: "x" } };
//! assert_eq!(std::error::Error::source(&e).unwrap().to_string(), "invalid value x");
//! ```
//!
//! # What code is generated
//!
//! Plain trait implementations, in which every path the derive adds starts at
//! `::core` or `::quarvel`, so that your own names cannot change its meaning.
//! For this enum:
//!
//! ```
//! # // input: impl/cpp/tests/data/generated.rs
//! use quarvel::Error;
//!
//! #[derive(Debug, Error)]
//! pub enum FetchError {
//!     #[error("timed out")]
//!     Timeout,
//!     #[error("cannot read the reply")]
//!     Io(#[from] std::io::Error),
//! }
//! # let error = FetchError::from(std::io::Error::other("reset"));
//! # assert_eq!(error.to_string(), "cannot read the reply");
//! ```
//!
//! the derive generates `Error` with a `source` method, `Display` and one
//! `From`. The paths into a hidden module of `quarvel` name helpers of the
//! generated code, which are not public API: `SourceArg` views the source
//! field as a `&dyn Error`, the field itself or what it dereferences to (a
//! `Box<dyn Error>`), up to three times; a field whose type shows more
//! pointers goes through `source_levels`, one more dereference for each.
//!
//! ```
//! # // expansion: impl/cpp/tests/data/generated.expected
//! # #[derive(Debug)]
//! # pub enum FetchError {
//! #     Timeout,
//! #     Io(std::io::Error),
//! # }
//! #[automatically_derived]
//! impl ::quarvel::__private21::Error for FetchError {
//!     fn source(&self)
//!         -> ::core::option::Option<&(dyn ::quarvel::__private21::Error + 'static)> {
//!         match self {
//!             FetchError::Io { 0: source, .. } => ::core::option::Option::Some(
//!                 (::quarvel::__private21::SourceArg { field: source }).__quarvel_source()
//!             ),
//!             _ => ::core::option::Option::None,
//!         }
//!     }
//! }
//!
//! #[automatically_derived]
//! impl ::core::fmt::Display for FetchError {
//!     fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
//!         match self {
//!             FetchError::Timeout {} => __formatter.write_str("timed out"),
//!             FetchError::Io(_) => __formatter.write_str("cannot read the reply"),
//!         }
//!     }
//! }
//!
//! #[automatically_derived]
//! impl ::core::convert::From<std::io::Error> for FetchError {
//!     fn from(source: std::io::Error) -> Self {
//!         FetchError::Io { 0: source, }
//!     }
//! }
//! # let error = FetchError::from(std::io::Error::other("reset"));
//! # assert_eq!(error.to_string(), "cannot read the reply");
//! # assert!(std::error::Error::source(&error).is_some());
//! ```
//!
//! The implementations carry no `#[allow]` of their own, so a crate may
//! `#![forbid]` the lints it holds itself to (`unused_qualifications`,
//! `unused_variables`, `dead_code`, clippy's `used_underscore_binding`, ...),
//! with two exceptions where the copied names could raise the lint:
//! `#[allow(deprecated)]` on the implementations of an item that has an
//! attribute naming `deprecated` (on the item, a variant or a field), and
//! `#[allow(non_snake_case)]` on the `Display` implementation of an item with
//! a field whose name starts with `_` or is not snake case. Such an item
//! cannot be derived in a crate that forbids that lint.
//!
//! This is the expansion of the current version. Its exact shape, the
//! `Display` body above all, may change between versions; what the sections
//! above describe is what stays.
//!
//! To see the expansion of your own types:
//!
//! - rust-analyzer: put the cursor on `Error` in `#[derive(Debug, Error)]`
//!   and run its command "Expand macro recursively".
//! - `cargo expand`, a cargo subcommand installed separately (`cargo install
//!   cargo-expand`), prints the crate after expansion.
//! - Without extra tools, the compiler prints the whole crate after
//!   expansion; the unstable flag needs `RUSTC_BOOTSTRAP=1` on a stable
//!   compiler, and a package with more than one target needs `--lib` or
//!   `--bin NAME` after `rustc`:
//!
//!   ```sh
//!   RUSTC_BOOTSTRAP=1 cargo rustc -- -Zunpretty=expanded
//!   ```
//!
//! # Common mistakes and what they print
//!
//! Misplaced or conflicting attributes are compile errors that underline the
//! attribute or the field at fault. Each example below shows the first line of
//! every error it gives; the compiler's whole output for the same mistake is
//! held by a compile-fail test in the repository, named before the example.
//!
//! A source that is not an error (`ui/tests/ui/mistake-source-not-error.stderr`):
//!
//! ```compile_fail
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! #[error("read failed")]
//! pub struct ReadFailed {
//!     #[source] // error[E0277]: the trait bound `String: std::error::Error` is not satisfied
//!     cause: String,
//! }
//! ```
//!
//! A `From` conversion that cannot fill every field
//! (`ui/tests/ui/mistake-from-extra-field.stderr`):
//!
//! ```compile_fail
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! pub enum LoadError {
//!     #[error("cannot read {path}")]
//!     Read {
//!         // error: deriving From requires no fields other than source and backtrace
//!         #[from]
//!         source: std::io::Error,
//!         // error: #[from] cannot fill this field; remove it, or drop #[from] and write the From conversion by hand
//!         path: String,
//!     },
//! }
//! ```
//!
//! The same for an `Option<Backtrace>` without `#[backtrace]`, which is not a
//! backtrace field (`ui/tests/ui/mistake-from-option-backtrace.stderr`):
//!
//! ```compile_fail
//! # use quarvel::Error;
//! use std::backtrace::Backtrace;
//!
//! #[derive(Debug, Error)]
//! #[error("read failed")]
//! pub struct ReadError {
//!     // error: deriving From requires no fields other than source and backtrace
//!     #[from]
//!     source: std::io::Error,
//!     // error: #[from] cannot fill this field; remove it, or drop #[from] and write the From conversion by hand
//!     trace: Option<Backtrace>, // #[backtrace] makes it the backtrace, which From fills
//! }
//! ```
//!
//! A variant without a format in an enum whose other variants have one
//! (`ui/tests/ui/valid-missing-display.stderr`):
//!
//! ```compile_fail
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! pub enum Partial {
//!     #[error("io")]
//!     Io(#[source] std::io::Error),
//!     Missing, // error: missing #[error("...")] display attribute
//! }
//! ```
//!
//! A transparent struct of two fields (`ui/tests/ui/valid-transparent-struct.stderr`):
//!
//! ```compile_fail
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! #[error(transparent)] // error: #[error(transparent)] requires exactly one field
//! pub struct Both(std::io::Error, u8);
//! ```
//!
//! A placeholder that names no field, which the compiler reports at the
//! placeholder with its help "a local variable with a similar name exists"
//! and the placeholder corrected (`ui/tests/ui/mistake-unknown-field.stderr`):
//!
//! ```compile_fail
//! # use quarvel::Error;
//! #[derive(Debug, Error)]
//! #[error("cannot open {nmae}")] // error[E0425]: cannot find value `nmae` in this scope
//! pub struct Misspelt {
//!     name: String,
//! }
//! ```
//!
//! A missing `#[derive(Debug)]` shows as "`E` doesn't implement `Debug`"
//! (`ui/tests/ui/mistake-missing-debug.stderr`), a type without any
//! `#[error(...)]` as "doesn't implement `std::fmt::Display`"
//! (`ui/tests/ui/mistake-missing-display.stderr`), and a `Display` written by
//! hand beside `#[error("...")]` as conflicting implementations
//! (`ui/tests/ui/mistake-display-twice.stderr`).
//!
//! # A renamed dependency
//!
//! The generated code names this crate as `::quarvel`, so that your own
//! names cannot change its meaning. Under another name, as with
//! `qv = { package = "quarvel", ... }` in `Cargo.toml`, `#[derive(qv::Error)]`
//! fails with "cannot find `quarvel` in the crate root". Give the crate that
//! name as well, at the root of your crate, which works in every edition:
//!
//! ```ignore
//! extern crate qv as quarvel;
//! ```
//!
//! A `use qv as quarvel;` is not enough: a path that starts with `::` finds
//! only crates.
//!
//! # Minimum Rust version and features
//!
//! Rust 1.81 or newer, the first release with `core::error::Error`; both
//! crates declare it as their `rust-version`. A raise of the minimum comes
//! only with a new minor version (before 1.0: 0.2, 0.3, ...), never in a
//! patch release, and the changelog says so: a dependency on `0.1` keeps
//! building with Rust 1.81. Building also needs a C++20 compiler,
//! [below](#building-a-c-compiler).
//!
//! | feature | default | what it adds |
//! |---|---|---|
//! | `std` | on | `Backtrace` fields (the type lives in `std`), and `Path` and `PathBuf` fields shown with `{}` through their `display()` |
//!
//! The crate itself is `no_std`. Generated code names only `::core` and this
//! crate, so it builds in `no_std` crates when the default feature `std` is
//! off:
//!
//! ```toml
//! quarvel = { version = "0.1", default-features = false }
//! ```
//!
//! Everything else works the same without `std`: messages, sources, `From`
//! conversions, transparent errors and inferred bounds.
//!
//! # Building: a C++ compiler
//!
//! The derive's engine is written in C++ and compiled by the build script of
//! `quarvel-impl`, so building needs a C++20 compiler besides Rust. Without
//! one, the build stops with one line that says what to install: the first
//! line of the build script's output that cargo shows under "failed to run
//! custom build command".
//!
//! On Unix hosts the compiler is the first that `CXX_<host triple>` (as
//! `CXX_x86_64-unknown-linux-gnu`, or with `_` for `-`), `HOST_CXX` or `CXX`
//! names, else `clang++` when it builds the engine, else `c++`; the flags
//! come from `CXXFLAGS`, the archiver from `AR` and the C++ runtime from
//! `CXXSTDLIB`, each read in the same three forms. On Windows the `cc` crate
//! finds MSVC or MinGW. The engine is compiled once per clean build, as two
//! translation units compiled side by side. `cargo build -vv` shows which
//! compiler built it, in a line of `quarvel-impl`'s build script that starts
//! with `engine built by`; to pin one, name it, as in
//! `HOST_CXX=g++ cargo build`.
//!
//! The proc-macro runs inside the compiler, so the engine is built for the
//! host even when your crate is cross-compiled: a plain `CXX` that builds for
//! another architecture is ignored, with the plain `CXXFLAGS` and `AR`, and
//! `HOST_CXX` chooses the host's compiler. The build script warns when it
//! ignores `CXX`, but cargo shows that warning only when quarvel is a path
//! dependency; for a git or registry dependency it hides build-script
//! warnings unless you build with `-vv`.

#![no_std]
#![cfg_attr(
    quarvel_request,
    feature(error_generic_member_access, allow_internal_unstable),
    allow(internal_features)
)]
#![warn(missing_docs)]

#[cfg(feature = "std")]
extern crate std;

pub use quarvel_impl::Error;

/// The README's examples, compiled as doc tests.
#[cfg(doctest)]
#[doc = include_str!("../README.md")]
struct ReadmeExample;

/// Items used by the code that `#[derive(Error)]` generates. Not public API.
/// The types a `#[backtrace]` field may have: a
/// [`std::backtrace::Backtrace`], a `Box`, `Rc`, `Arc` or reference to one, or
/// an `Option` of any of these (none without the `std` feature).
///
/// The derive checks every `#[backtrace]` field against this trait, so a field
/// of another type is reported at its type, on every compiler. The trait is
/// sealed: no other type can implement it.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not a backtrace",
    label = "a `#[backtrace]` field must be a `Backtrace` or an `Option` of one",
    note = "`std::backtrace::Backtrace`, a `Box`, `Rc`, `Arc` or reference to one, and an `Option` of these can be a `#[backtrace]` field; without the `std` feature of quarvel none can"
)]
pub trait BacktraceField: __private21::sealed::SealedBacktrace {
    /// Holds when `Self` may be a `#[backtrace]` field. Generated code calls
    /// it through the field's type as written, so a wrong type is reported
    /// once, at the type.
    #[doc(hidden)]
    #[inline]
    fn assert_field() {}

    /// The backtrace the field holds, if any.
    #[doc(hidden)]
    #[cfg(feature = "std")]
    fn backtrace(&self) -> Option<&std::backtrace::Backtrace>;
}

#[doc(hidden)]
pub mod __private21 {
    pub use core::compile_error;
    pub use core::error::Error;

    #[cfg(feature = "std")]
    pub use std::backtrace::Backtrace;

    use core::fmt::{self, Pointer};
    use core::marker::PhantomData;
    use core::ops::Deref;
    use core::panic::{RefUnwindSafe, UnwindSafe};

    pub(crate) mod sealed {
        #[cfg(quarvel_request)]
        use core::error::Error;

        #[cfg(quarvel_request)]
        pub trait SealedProvide {}
        #[cfg(quarvel_request)]
        impl<T: Error + ?Sized> SealedProvide for T {}

        pub trait SealedBacktrace {}
    }

    /// The types a source field may have, as `&dyn Error`: sized errors and
    /// the error trait objects.
    pub trait ErrorSource<'a> {
        /// Returns `self` as an error trait object.
        fn to_dyn_error(&self) -> &(dyn Error + 'a);
    }

    impl<'a, T: Error + 'a> ErrorSource<'a> for T {
        #[inline]
        fn to_dyn_error(&self) -> &(dyn Error + 'a) {
            self
        }
    }

    /// [`ErrorSource`] for the `'static` types a `source()` returns: each
    /// level's `__quarvel_source` is bounded by it, so the compiler infers no
    /// lifetime there (about 28 thousand instructions less of checking per
    /// source than through [`ErrorSource`]); a transparent field, which may
    /// borrow, goes through `__quarvel_transparent` and [`ErrorSource`].
    pub trait StaticSource {
        /// Returns `self` as an error trait object.
        fn to_static_error(&self) -> &(dyn Error + 'static);
    }

    impl<T: Error + 'static> StaticSource for T {
        #[inline]
        fn to_static_error(&self) -> &(dyn Error + 'static) {
            self
        }
    }

    macro_rules! dyn_error_sources {
        // Every subset of the auto traits after the chosen ones.
        ([$($chosen:ident)*]) => {
            impl<'a> ErrorSource<'a> for dyn Error $(+ $chosen)* + 'a {
                #[inline]
                fn to_dyn_error(&self) -> &(dyn Error + 'a) {
                    self
                }
            }

            impl IsErrorSource for dyn Error $(+ $chosen)* + '_ {}

            impl StaticSource for dyn Error $(+ $chosen)* + 'static {
                #[inline]
                fn to_static_error(&self) -> &(dyn Error + 'static) {
                    self
                }
            }
        };
        ([$($chosen:ident)*] $first:ident $($rest:ident)*) => {
            dyn_error_sources!([$($chosen)*] $($rest)*);
            dyn_error_sources!([$($chosen)* $first] $($rest)*);
        };
    }

    // `dyn Error` with any set of the auto traits it converts to
    // `dyn Error` from.
    dyn_error_sources!([] Send Sync Unpin UnwindSafe RefUnwindSafe);

    /// The source of a transparent error's field. Its one parameter is where
    /// the field's view as `&dyn Error` is coerced, so that a field of another
    /// type is reported at the field with the compiler's own message.
    #[inline]
    pub fn transparent_source<'a>(
        field: &'a (dyn Error + 'a),
    ) -> Option<&'a (dyn Error + 'static)> {
        field.source()
    }

    /// A reference to a source field, viewed as `&dyn Error` by its
    /// `__quarvel_source` method: the field itself when it is an error, else
    /// what it dereferences to, up to three times (a `Box<dyn Error>`, an
    /// `Arc<Box<dyn Error>>`). Generated code writes
    /// `SourceArg { field: &field }.__quarvel_source()` for a field whose type
    /// shows at most one pointer, and [`source_levels`] for one that shows
    /// more. Each level dereferences to the next and has an inherent
    /// `__quarvel_source` bounded by [`StaticSource`] (and
    /// `__quarvel_transparent`, by [`IsErrorSource`]), so the method lookup
    /// stops at the first level whose field can be viewed; past the last, a
    /// field that is no error at any depth is handed back as itself, and its
    /// coercion to `&dyn Error` fails at the field with the compiler's own
    /// message. A user's method is found before a level whose bound fails
    /// only when it has the same name, which no user writes.
    ///
    /// Every level holds the one reference, so a level is the next one's
    /// bytes, and the generated code builds the first with a struct
    /// expression: the compiler checks that for less than it checks a call
    /// of a constructor that nests the levels (about 85 thousand
    /// instructions less for each source of the benchmark's enums).
    #[repr(transparent)]
    pub struct SourceArg<'r, T: ?Sized> {
        /// The source field.
        pub field: &'r T,
    }

    /// The second level of [`SourceArg`]: what the field dereferences to.
    #[repr(transparent)]
    pub struct SourceDeref1<'r, T: ?Sized>(&'r T);
    /// The third level of [`SourceArg`].
    #[repr(transparent)]
    pub struct SourceDeref2<'r, T: ?Sized>(&'r T);
    /// The fourth level of [`SourceArg`].
    #[repr(transparent)]
    pub struct SourceDeref3<'r, T: ?Sized>(&'r T);
    /// The last level of [`SourceArg`]: the field itself.
    #[repr(transparent)]
    pub struct SourceOther<'r, T: ?Sized>(&'r T);

    macro_rules! source_levels {
        ($($level:ident => $next:ident,)*) => {$(
            impl<'r, T: ?Sized> Deref for $level<'r, T> {
                type Target = $next<'r, T>;

                #[inline]
                fn deref(&self) -> &$next<'r, T> {
                    // SAFETY: both levels are `repr(transparent)` over the
                    // same `&'r T`, so they have one layout and one validity.
                    unsafe { &*(self as *const Self).cast::<$next<'r, T>>() }
                }
            }
        )*};
    }

    source_levels! {
        SourceArg => SourceDeref1,
        SourceDeref1 => SourceDeref2,
        SourceDeref2 => SourceDeref3,
        SourceDeref3 => SourceOther,
    }

    /// The types [`ErrorSource`] is implemented for, without its lifetime: the
    /// bound of each level's method, so that the lookup stops at the first
    /// level whose field can be viewed.
    pub trait IsErrorSource {}

    impl<T: Error> IsErrorSource for T {}

    // Each level's two views of what it reaches (`$target`, `$reach` from
    // `$level` as `$this`): `__quarvel_source` for a `source()`, bounded by
    // [`StaticSource`], and `__quarvel_transparent` for a transparent field,
    // bounded by [`IsErrorSource`] with [`ErrorSource`] for its lifetime.
    macro_rules! level_views {
        ($($level:ident [$($bound:tt)*] $target:ty, |$this:ident| $reach:expr, $what:literal;)*) => {$(
            impl<'r, T: ?Sized> $level<'r, T>
            where
                $($bound)*
                $target: StaticSource,
            {
                #[doc = $what]
                #[inline]
                pub fn __quarvel_source(&self) -> &'r (dyn Error + 'static) {
                    let $this = self;
                    $reach.to_static_error()
                }
            }

            impl<'r, T: ?Sized> $level<'r, T>
            where
                $($bound)*
                $target: IsErrorSource,
            {
                #[doc = $what]
                #[inline]
                pub fn __quarvel_transparent<'a>(&self) -> &'r (dyn Error + 'a)
                where
                    $target: ErrorSource<'a>,
                {
                    let $this = self;
                    $reach.to_dyn_error()
                }
            }
        )*};
    }

    level_views! {
        SourceArg [] T, |this| this.field, "The field as `&dyn Error`.";
        SourceDeref1 [T: Deref,] T::Target, |this| (*this.0).deref(),
            "What the field dereferences to, as `&dyn Error`.";
        SourceDeref2 [T: Deref, T::Target: Deref,] <T::Target as Deref>::Target,
            |this| (*this.0).deref().deref(),
            "What the field dereferences to twice, as `&dyn Error`.";
        SourceDeref3 [T: Deref, T::Target: Deref, <T::Target as Deref>::Target: Deref,]
            <<T::Target as Deref>::Target as Deref>::Target,
            |this| (*this.0).deref().deref().deref(),
            "What the field dereferences to three times, as `&dyn Error`.";
    }

    impl<'r, T: ?Sized> SourceOther<'r, T> {
        /// The field itself, which is no error: its coercion to `&dyn Error`
        /// is where the compiler reports it.
        #[inline]
        pub fn __quarvel_source(&self) -> &'r T {
            self.0
        }

        /// As [`SourceOther::__quarvel_source`], for a transparent field.
        #[inline]
        pub fn __quarvel_transparent(&self) -> &'r T {
            self.0
        }
    }

    /// `D` dereferences of a type, where `D` counts in nested tuples: `()` is
    /// none, `(D,)` one more than `D`.
    pub trait Derefs<D> {
        /// The type `D` dereferences reach.
        type Target: ?Sized;

        /// Dereferences `self` `D` times.
        fn derefs(&self) -> &Self::Target;
    }

    impl<T: ?Sized> Derefs<()> for T {
        type Target = T;

        #[inline]
        fn derefs(&self) -> &T {
            self
        }
    }

    impl<T: Deref + ?Sized, D> Derefs<(D,)> for T
    where
        T::Target: Derefs<D>,
    {
        type Target = <T::Target as Derefs<D>>::Target;

        #[inline]
        fn derefs(&self) -> &Self::Target {
            (**self).derefs()
        }
    }

    /// A level of [`source_levels`], the form of [`SourceArg`] for a field
    /// whose type shows more pointers than [`SourceArg`] has levels:
    /// `SourceLevel<'r, T, D, N>` views the field dereferenced `D` times (see
    /// [`Derefs`]) and dereferences to `N`, the next level; the last is
    /// [`SourceOther`]. Generated code calls
    /// `source_levels::<L, _>(&field).__quarvel_source()`, where `L` counts
    /// the levels after the first: the pointers shown, and three more for
    /// those no type shows. Its types are larger than those of
    /// [`SourceArg`] and cost the compiler more, so it serves only where
    /// [`SourceArg`] cannot.
    pub struct SourceLevel<'r, T: ?Sized, D, N>(&'r T, N, PhantomData<D>);

    /// The levels of a [`SourceLevel`] from the one for `D` dereferences on:
    /// `()` that one alone, `(L,)` that one and `L` after it.
    pub trait SourceLevels<'r, T: ?Sized + 'r, D> {
        /// The first level, which holds the others.
        type Levels;

        /// The levels of `field`.
        fn levels(field: &'r T) -> Self::Levels;
    }

    impl<'r, T: ?Sized + 'r, D> SourceLevels<'r, T, D> for () {
        type Levels = SourceLevel<'r, T, D, SourceOther<'r, T>>;

        #[inline]
        fn levels(field: &'r T) -> Self::Levels {
            SourceLevel(field, SourceOther(field), PhantomData)
        }
    }

    impl<'r, T: ?Sized + 'r, D, L: SourceLevels<'r, T, (D,)>> SourceLevels<'r, T, D> for (L,) {
        type Levels = SourceLevel<'r, T, D, L::Levels>;

        #[inline]
        fn levels(field: &'r T) -> Self::Levels {
            SourceLevel(field, L::levels(field), PhantomData)
        }
    }

    /// The levels of `field`: the field itself, then `L` more.
    #[inline]
    pub fn source_levels<'r, L: SourceLevels<'r, T, ()>, T: ?Sized>(field: &'r T) -> L::Levels {
        L::levels(field)
    }

    impl<'r, T: ?Sized, D, N> Deref for SourceLevel<'r, T, D, N> {
        type Target = N;

        #[inline]
        fn deref(&self) -> &N {
            &self.1
        }
    }

    impl<'r, T: ?Sized, D, N> SourceLevel<'r, T, D, N>
    where
        T: Derefs<D>,
        T::Target: IsErrorSource + 'r,
    {
        /// The field dereferenced `D` times, as `&dyn Error`.
        #[inline]
        pub fn __quarvel_transparent<'a>(&self) -> &'r (dyn Error + 'a)
        where
            T::Target: ErrorSource<'a>,
        {
            self.0.derefs().to_dyn_error()
        }
    }

    impl<'r, T: ?Sized, D, N> SourceLevel<'r, T, D, N>
    where
        T: Derefs<D>,
        T::Target: StaticSource + 'r,
    {
        /// The field dereferenced `D` times, as `&dyn Error`.
        #[inline]
        pub fn __quarvel_source(&self) -> &'r (dyn Error + 'static) {
            self.0.derefs().to_static_error()
        }
    }

    /// Forwards a generic member access request to a field's
    /// [`Error::provide`].
    #[cfg(quarvel_request)]
    pub trait QuarvelProvide: sealed::SealedProvide {
        /// Calls [`Error::provide`] on `self`.
        fn quarvel_provide<'a>(&'a self, request: &mut core::error::Request<'a>);
    }

    #[cfg(quarvel_request)]
    impl<T: Error + ?Sized> QuarvelProvide for T {
        #[inline]
        fn quarvel_provide<'a>(&'a self, request: &mut core::error::Request<'a>) {
            self.provide(request);
        }
    }

    pub use crate::BacktraceField;

    /// What a backtrace field can hold: without `std`, nothing.
    #[cfg(feature = "std")]
    pub use std::backtrace::Backtrace as Held;
    /// What a backtrace field can hold: without `std`, nothing.
    #[cfg(not(feature = "std"))]
    pub enum Held {}

    /// A reference to a backtrace field, read by its `__quarvel_backtrace`
    /// method (a name no user's trait in scope has, so none is found first): the
    /// backtrace it holds when its type is a [`BacktraceField`], else
    /// nothing. The method of this level is bounded by that trait, so the
    /// lookup falls through to [`BacktraceOther`] for any other type, such as
    /// a type of another crate that is only named `Backtrace`; a
    /// `#[backtrace]` field of such a type is reported by the assertion
    /// generated code makes, not here.
    pub struct BacktraceArg<'a, T: ?Sized>(BacktraceOther<'a, T>);

    /// The last level of [`BacktraceArg`]: a field that holds no backtrace.
    pub struct BacktraceOther<'a, T: ?Sized>(&'a T);

    impl<'a, T: ?Sized> BacktraceArg<'a, T> {
        /// The levels around `field`.
        #[inline]
        pub fn new(field: &'a T) -> Self {
            BacktraceArg(BacktraceOther(field))
        }
    }

    impl<'a, T: ?Sized> Deref for BacktraceArg<'a, T> {
        type Target = BacktraceOther<'a, T>;

        #[inline]
        fn deref(&self) -> &BacktraceOther<'a, T> {
            &self.0
        }
    }

    #[cfg(feature = "std")]
    impl<'a, T: BacktraceField + ?Sized> BacktraceArg<'a, T> {
        /// The backtrace the field holds, if any.
        #[inline]
        pub fn __quarvel_backtrace(&self) -> Option<&'a Held> {
            (self.0).0.backtrace()
        }
    }

    impl<'a, T: ?Sized> BacktraceOther<'a, T> {
        /// Nothing: the field's type holds no backtrace.
        #[inline]
        pub fn __quarvel_backtrace(&self) -> Option<&'a Held> {
            None
        }
    }

    #[cfg(feature = "std")]
    macro_rules! backtrace_fields {
        ($($pointer:ty),*) => {
            $(
                impl sealed::SealedBacktrace for $pointer {}
                impl BacktraceField for $pointer {
                    #[inline]
                    fn backtrace(&self) -> Option<&Backtrace> {
                        Some(&**self)
                    }
                }
                impl sealed::SealedBacktrace for Option<$pointer> {}
                impl BacktraceField for Option<$pointer> {
                    #[inline]
                    fn backtrace(&self) -> Option<&Backtrace> {
                        self.as_ref().map(|backtrace| &**backtrace)
                    }
                }
            )*
        };
    }

    #[cfg(feature = "std")]
    backtrace_fields!(
        std::boxed::Box<Backtrace>,
        std::rc::Rc<Backtrace>,
        std::sync::Arc<Backtrace>,
        &Backtrace
    );

    #[cfg(feature = "std")]
    impl sealed::SealedBacktrace for Backtrace {}
    #[cfg(feature = "std")]
    impl BacktraceField for Backtrace {
        #[inline]
        fn backtrace(&self) -> Option<&Backtrace> {
            Some(self)
        }
    }
    #[cfg(feature = "std")]
    impl sealed::SealedBacktrace for Option<Backtrace> {}
    #[cfg(feature = "std")]
    impl BacktraceField for Option<Backtrace> {
        #[inline]
        fn backtrace(&self) -> Option<&Backtrace> {
            self.as_ref()
        }
    }

    /// Offers the backtrace a field holds, if any, to a generic member access
    /// request.
    #[cfg(quarvel_request)]
    #[inline]
    pub fn provide_backtrace<'a>(
        request: &mut core::error::Request<'a>,
        backtrace: Option<&'a Held>,
    ) {
        #[cfg(feature = "std")]
        if let Some(backtrace) = backtrace {
            request.provide_ref::<Backtrace>(backtrace);
        }
        #[cfg(not(feature = "std"))]
        let _ = (request, backtrace);
    }

    pub use crate::__quarvel_provide as provide;

    /// A field shown by a bare `{field}` placeholder. A path, behind any
    /// number of references and smart pointers, shows through its
    /// `display()` (an inherent method, so it is found first); any other
    /// field goes to the format string as itself ([`AsDisplay`]), so a type
    /// without `Display` is reported there, as in hand-written `write!`.
    pub struct DisplayArg<'a, T: ?Sized>(pub &'a T);

    #[cfg(feature = "std")]
    impl<'a, T: path::PathLike + ?Sized> DisplayArg<'a, T> {
        /// The path's `display()`.
        #[inline]
        pub fn display(self) -> std::path::Display<'a> {
            self.0.as_path().display()
        }
    }

    /// The view of a [`DisplayArg`] that is not a path: the field itself.
    pub trait AsDisplay<'a> {
        /// The field's type.
        type Target: ?Sized;

        /// Returns the field.
        fn display(self) -> &'a Self::Target;
    }

    impl<'a, T: ?Sized> AsDisplay<'a> for DisplayArg<'a, T> {
        type Target = T;

        #[inline]
        fn display(self) -> &'a T {
            self.0
        }
    }

    /// The path types a bare placeholder shows through `display()`.
    #[cfg(feature = "std")]
    pub mod path {
        use std::borrow::{Cow, ToOwned};
        use std::boxed::Box;
        use std::path::{Path, PathBuf};
        use std::rc::Rc;
        use std::sync::Arc;

        /// A path, or a reference or smart pointer to one.
        pub trait PathLike {
            /// Returns the path.
            fn as_path(&self) -> &Path;
        }

        impl PathLike for Path {
            #[inline]
            fn as_path(&self) -> &Path {
                self
            }
        }

        impl PathLike for PathBuf {
            #[inline]
            fn as_path(&self) -> &Path {
                self
            }
        }

        macro_rules! forward {
            ($($ty:ty),*) => {$(
                impl<T: PathLike + ?Sized> PathLike for $ty {
                    #[inline]
                    fn as_path(&self) -> &Path {
                        (**self).as_path()
                    }
                }
            )*};
        }
        forward!(&T, &mut T, Box<T>, Rc<T>, Arc<T>);

        impl<T: PathLike + ToOwned + ?Sized> PathLike for Cow<'_, T> {
            #[inline]
            fn as_path(&self) -> &Path {
                (**self).as_path()
            }
        }
    }

    /// A field reference whose `{:p}` formatting is that of the field, not of
    /// the reference.
    pub struct PointerArg<'a, T: ?Sized>(pub &'a T);

    impl<T: Pointer + ?Sized> Pointer for PointerArg<'_, T> {
        #[inline]
        fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
            Pointer::fmt(self.0, formatter)
        }
    }
}

/// Writes the generated `provide` method where the compiler offers the
/// request API (`core::error::Request`); see [`__private21`]. The API is
/// unstable: the method's signature is written here, where the API is allowed,
/// so the crate that derives needs no feature of its own. `self` and the
/// request's name come from the derive, as the body that uses them does.
#[cfg(quarvel_request)]
#[doc(hidden)]
#[macro_export]
#[allow_internal_unstable(error_generic_member_access)]
macro_rules! __quarvel_provide {
    ($self:tt $request:ident { $($body:tt)* }) => {
        fn provide<'_request>(&'_request $self, $request: &mut ::core::error::Request<'_request>) {
            $($body)*
        }
    };
}

/// Drops the generated `provide` method: without the request API a backtrace
/// field is only captured by `From` and kept.
#[cfg(not(quarvel_request))]
#[doc(hidden)]
#[macro_export]
macro_rules! __quarvel_provide {
    ($($method:tt)*) => {};
}
