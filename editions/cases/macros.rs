//! Derives written inside `macro_rules!`: the attribute, the field, the
//! whole item or the derive itself comes from the macro's caller while the
//! rest comes from the macro's body. The generated code must work as if
//! the item were written by hand.

use std::backtrace::Backtrace;
use std::fmt;

use quarvel::Error;

use super::support::{source_text, Leaf};

// The caller writes `transparent`.
macro_rules! forwarding {
    ($keyword:ident) => {
        #[derive(Debug, Error)]
        #[error($keyword)]
        pub struct ForwardStruct(Leaf);

        #[derive(Debug, Error)]
        pub enum ForwardEnum {
            #[error($keyword)]
            Other(Leaf),
            #[error("named")]
            Named { source: Leaf },
        }
    };
}

forwarding!(transparent);

// The caller names the source field, marks another one, and names the
// backtrace field.
macro_rules! roles {
    ($source:ident, $attribute:ident, $backtrace:ident) => {
        #[derive(Debug, Error)]
        #[error("by name")]
        pub struct ByName {
            $source: Leaf,
        }

        #[derive(Debug, Error)]
        #[error("marked")]
        pub struct Marked {
            #[$attribute]
            cause: Option<Leaf>,
        }

        #[derive(Debug, Error)]
        pub enum Traced {
            #[error("read")]
            Read {
                #[from]
                $source: fmt::Error,
                $backtrace: Backtrace,
            },
            #[error("marked")]
            Marked(#[$attribute] Leaf, #[backtrace] Backtrace),
        }
    };
}

roles!(source, source, backtrace);

// The caller writes `#[from]` and the field; the body writes the item.
macro_rules! conversion {
    ($name:ident { #[$from:ident] $field:ident: $ty:ty }) => {
        #[derive(Debug, Error)]
        #[error("converted")]
        pub struct $name {
            #[$from]
            $field: $ty,
            backtrace: Backtrace,
        }
    };
}

conversion!(Converted {
    #[from]
    inner: Leaf
});

// The caller writes the whole item; the body only the derive.
macro_rules! derive_error {
    ($($item:tt)*) => {
        #[derive(Debug, Error)]
        $($item)*
    };
}

derive_error! {
    #[error("whole {0}")]
    pub struct Whole<T: fmt::Debug + fmt::Display>(T, #[source] Leaf);
}

derive_error! {
    pub enum WholeEnum {
        #[error(transparent)]
        Other(Leaf),
        #[error("from")]
        From(#[from] fmt::Error),
    }
}

// The caller writes the derive; the body the item and its fields.
macro_rules! item_of {
    (#[$($derive:tt)*]) => {
        #[$($derive)*]
        #[error("item")]
        pub struct Item {
            source: Leaf,
            #[backtrace]
            trace: Option<Backtrace>,
        }
    };
}

item_of!(#[derive(Debug, Error)]);

#[test]
fn attributes_and_fields_from_the_caller() {
    let forward = ForwardStruct(Leaf("struct"));
    assert_eq!(forward.to_string(), "struct");
    assert_eq!(source_text(&forward), None);
    assert_eq!(ForwardEnum::Other(Leaf("enum")).to_string(), "enum");
    let named = ForwardEnum::Named {
        source: Leaf("named"),
    };
    assert_eq!(source_text(&named).unwrap(), "named");

    assert_eq!(
        source_text(&ByName {
            source: Leaf("name")
        })
        .unwrap(),
        "name"
    );
    let marked = Marked {
        cause: Some(Leaf("marked")),
    };
    assert_eq!(source_text(&marked).unwrap(), "marked");
    let read = Traced::from(fmt::Error);
    assert!(source_text(&read).is_some());
    let traced = Traced::Marked(Leaf("traced"), Backtrace::disabled());
    assert_eq!(source_text(&traced).unwrap(), "traced");

    let converted = Converted::from(Leaf("converted"));
    assert_eq!(source_text(&converted).unwrap(), "converted");
}

#[test]
fn items_and_derives_from_the_caller() {
    let whole = Whole(1, Leaf("leaf"));
    assert_eq!(whole.to_string(), "whole 1");
    assert_eq!(source_text(&whole).unwrap(), "leaf");
    assert_eq!(WholeEnum::Other(Leaf("other")).to_string(), "other");
    assert!(source_text(&WholeEnum::from(fmt::Error)).is_some());

    let item = Item {
        source: Leaf("item"),
        trace: None,
    };
    assert_eq!(source_text(&item).unwrap(), "item");
}
