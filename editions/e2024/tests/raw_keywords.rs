//! Fields named by keywords, written raw, in an edition 2024 crate, where
//! `gen` is reserved too: the generated code writes each of them raw.

#![deny(warnings)]

use std::{fmt, io, num};

use quarvel::Error;

#[derive(Debug, Error)]
#[error("{gen} {type} {async} {try} {dyn}")]
struct Placeholders {
    r#gen: u8,
    r#type: u8,
    r#async: u8,
    r#try: u8,
    r#dyn: u8,
}

#[derive(Debug, Error)]
#[error("{} {:?}", .r#gen, .r#type)]
struct Arguments {
    r#gen: u8,
    r#type: &'static str,
}

#[derive(Debug, Error)]
#[error("gen failed: {gen}")]
struct GenFrom {
    #[from]
    r#gen: io::Error,
}

#[derive(Debug, Error)]
enum Roles {
    #[error("type failed")]
    Type {
        #[from]
        r#type: fmt::Error,
    },
    #[error("async failed after {try} tries")]
    Async {
        #[source]
        r#async: io::Error,
        r#try: u8,
    },
    #[error("dyn failed: {dyn}")]
    Dyn {
        #[from]
        r#dyn: num::ParseIntError,
    },
    #[error(transparent)]
    Gen {
        #[from]
        r#gen: GenFrom,
    },
}

fn io_error() -> io::Error {
    io::Error::other("disk")
}

#[test]
fn raw_keyword_fields_display_and_chain() {
    let parse = "x".parse::<u8>().unwrap_err();
    let cases: [(Box<dyn std::error::Error>, &str, Option<&str>); 7] = [
        (
            Box::new(Placeholders {
                r#gen: 1,
                r#type: 2,
                r#async: 3,
                r#try: 4,
                r#dyn: 5,
            }),
            "1 2 3 4 5",
            None,
        ),
        (
            Box::new(Arguments {
                r#gen: 6,
                r#type: "t",
            }),
            "6 \"t\"",
            None,
        ),
        (
            Box::new(GenFrom::from(io_error())),
            "gen failed: disk",
            Some("disk"),
        ),
        (
            Box::new(Roles::from(fmt::Error)),
            "type failed",
            Some("an error occurred when formatting an argument"),
        ),
        (
            Box::new(Roles::Async {
                r#async: io_error(),
                r#try: 3,
            }),
            "async failed after 3 tries",
            Some("disk"),
        ),
        (
            Box::new(Roles::from(parse.clone())),
            "dyn failed: invalid digit found in string",
            Some("invalid digit found in string"),
        ),
        // Transparent: the display and the source are the inner error's.
        (
            Box::new(Roles::from(GenFrom::from(io_error()))),
            "gen failed: disk",
            Some("disk"),
        ),
    ];
    for (error, shown, source) in cases {
        assert_eq!(error.to_string(), shown);
        assert_eq!(
            error.source().map(|s| s.to_string()).as_deref(),
            source,
            "{shown}"
        );
    }
}
