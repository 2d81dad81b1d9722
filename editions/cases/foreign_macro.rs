//! A derive written inside a macro of an edition 2015 crate and expanded
//! here: the tokens of the macro's body keep their edition, the caller's
//! theirs.

use super::support::{source_text, Leaf};

quarvel_e2015::errors_2015!(transparent, Leaf);

#[test]
fn derives_from_an_edition_2015_macro() {
    let from = From2015::from(std::fmt::Error);
    assert_eq!(from.to_string(), "from 2015");
    assert!(source_text(&from).is_some());

    let cases = [
        Kind2015::Caller(From2015(std::fmt::Error)),
        Kind2015::Body(From2015(std::fmt::Error)),
    ];
    for e in cases.iter() {
        assert_eq!(e.to_string(), "from 2015");
        assert_eq!(
            source_text(e).unwrap(),
            "an error occurred when formatting an argument"
        );
    }
    let source = Kind2015::Source {
        source: Leaf("leaf"),
        backtrace: std::backtrace::Backtrace::disabled(),
    };
    assert_eq!(source_text(&source).unwrap(), "leaf");
}
