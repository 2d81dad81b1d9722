//! One table of format strings as users write them: each row an item, a value
//! of it and the text it displays, as hand-written `write!` displays it.

#![allow(non_snake_case)]

use std::path::{Path, PathBuf};

use quarvel::Error;

const LIMIT: u8 = 9;
/// A constant spelled like a field, which nothing names: a local of the
/// field's name would be a pattern matching it.
#[allow(non_upper_case_globals, dead_code)]
const limit: u8 = 8;

/// Each row: an item deriving `Error` (named `S`, in a block of its own), a
/// value of it, and the expected text.
macro_rules! rows {
    ($($item:item => $value:expr, $expected:expr;)*) => {{
        let mut rows: Vec<(String, &str)> = Vec::new();
        $({
            $item
            rows.push(($value.to_string(), $expected));
        })*
        rows
    }};
}

#[test]
fn format_rows() {
    let rows = rows! {
        // Counts naming fields, by name and by position.
        #[derive(Debug, Error)]
        #[error("[{x:>w$}] [{v:.prec$}]")]
        struct S { x: u8, w: usize, v: f64, prec: usize }
            => S { x: 7, w: 4, v: 1.23456, prec: 2 }, "[   7] [1.23]";
        #[derive(Debug, Error)]
        #[error("[{0:>1$}]")]
        struct S(&'static str, usize);
            => S("ab", 4), "[  ab]";
        #[derive(Debug, Error)]
        #[error("[{:>w$}] [{v:.*}]", 9, 1)]
        struct S { w: usize, v: f64 }
            => S { w: 3, v: 2.25 }, "[  9] [2.2]";
        // A field named with the dot and a constant named by a path beside it,
        // and a field spelled like a constant named without the dot.
        #[derive(Debug, Error)]
        #[error("{} of {}", .LIMIT, self::LIMIT)]
        struct S { LIMIT: u8 }
            => S { LIMIT: 3 }, "3 of 9";
        #[derive(Debug, Error)]
        #[error("{} {}", LIMIT, LIMIT + 1)]
        struct S { LIMIT: u8 }
            => S { LIMIT: 3 }, "3 4";
        // A raw placeholder on a plain field, and one field spelled composed and
        // decomposed.
        #[derive(Debug, Error)]
        #[error("{r#code:?} {code}")]
        struct S { code: u8 }
            => S { code: 5 }, "5 5";
        #[derive(Debug, Error)]
        #[error("{café} {cafe\u{301}:?}")]
        struct S { café: u8 }
            => S { café: 1 }, "1 1";
        // One field through `{}` and another trait.
        #[derive(Debug, Error)]
        #[error("{path} {path:?}")]
        struct S { path: PathBuf }
            => S { path: "a/b".into() }, "a/b \"a/b\"";
        #[derive(Debug, Error)]
        #[error("{p} {p:?} {n} {n:x}")]
        struct S<'a> { p: &'a mut Path, n: u32 }
            => S { p: &mut PathBuf::from("c/d"), n: 255 }, "c/d \"c/d\" 255 ff";
        // The user's arguments beside fields: positional and named, a trailing
        // comma, and an expression holding `.field`.
        #[derive(Debug, Error)]
        #[error("{0} {n}", n = 1)]
        struct S(u8);
            => S(7), "7 1";
        #[derive(Debug, Error)]
        #[error("{} {code} {}", .code, "x",)]
        struct S { code: u8 }
            => S { code: 3 }, "3 3 x";
        #[derive(Debug, Error)]
        #[error("{}: {x}", match .x { 0 => "zero", _ => "other" })]
        struct S { x: u8 }
            => S { x: 0 }, "zero: 0";
        #[derive(Debug, Error)]
        #[error("{}%", .used * 100 / .total)]
        struct S { used: u32, total: u32 }
            => S { used: 1, total: 4 }, "25%";
        // A capture beside a field spelled like a constant in scope.
        #[derive(Debug, Error)]
        #[error("{LIMIT} {limit} {}", .limit)]
        struct S { limit: u8 }
            => S { limit: 2 }, "9 2 2";
    };
    for (shown, expected) in rows {
        assert_eq!(shown, expected);
    }
}

/// An unsized struct shows its field through `{0}`.
#[derive(Debug, Error)]
#[error("{0}")]
#[repr(transparent)]
struct Unsized(str);

#[test]
fn unsized_struct_shows_its_field() {
    let text: &str = "unsized";
    // SAFETY: `Unsized` is a transparent wrapper of `str`.
    let value: &Unsized = unsafe { &*(text as *const str as *const Unsized) };
    assert_eq!(value.to_string(), "unsized");
}
