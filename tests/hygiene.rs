//! Generated code names everything by absolute paths: it builds without
//! warnings in a crate that shadows the prelude's names and `fmt`.

#![deny(warnings)]
#![allow(dead_code)]

type Result = ();
type Option = ();
struct Some;
struct None;
struct Error;
mod fmt {}
mod core {}

#[derive(quarvel::Error, Debug)]
#[error("leaf")]
pub struct Leaf;

#[derive(quarvel::Error, Debug)]
#[error("struct {code} {cause:?}")]
pub struct Struct {
    code: u8,
    #[source]
    cause: ::core::option::Option<Leaf>,
}

#[derive(quarvel::Error, Debug)]
#[error(transparent)]
pub struct Transparent(Leaf);

#[derive(quarvel::Error, Debug)]
pub enum Enum<T> {
    #[error("from")]
    From(#[from] Leaf),
    #[error("generic {0}")]
    Generic(#[source] T),
    #[error(transparent)]
    Transparent(Transparent),
    #[error("unit")]
    Unit,
}

/// Backtrace fields, found by type and marked, beside the shadowed names.
#[derive(quarvel::Error, Debug)]
pub enum Traced {
    #[error("read")]
    Read {
        #[source]
        cause: ::core::option::Option<Leaf>,
        backtrace: ::std::backtrace::Backtrace,
    },
    #[error("marked")]
    Marked(
        #[from] Leaf,
        #[backtrace] ::core::option::Option<::std::backtrace::Backtrace>,
    ),
}

/// Fields spelled like the locals of the generated display method: the
/// formatter parameter and the placeholder bindings get other names.
#[derive(quarvel::Error, Debug)]
#[error("{a} {} {__formatter} {__field_a:?}", .__display_a)]
pub struct LikeLocals {
    a: u8,
    __display_a: u8,
    __formatter: u8,
    __field_a: u8,
}

fn show_like(__formatter: &u8, f: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
    ::core::write!(f, "fmt {__formatter}")
}

#[derive(quarvel::Error, Debug)]
pub enum LikeLocalsEnum {
    #[error("{__formatter}")]
    Shown { __formatter: u8 },
    #[error(fmt = show_like)]
    Path { __formatter: u8 },
    #[error(transparent)]
    Forward(Leaf),
}

/// Fields named like a constant and a unit struct in scope: the display
/// method binds them under names of its own, which no pattern can take for
/// those items.
#[allow(non_upper_case_globals)]
const limit: u8 = 0;

#[derive(quarvel::Error, Debug)]
#[allow(non_snake_case)]
#[error("{limit} of {None:?} ({})", .limit)]
pub struct LikeItems {
    limit: u8,
    None: u8,
}

#[derive(quarvel::Error, Debug)]
#[allow(non_snake_case)]
pub enum LikeItemsEnum {
    #[error("{limit}, {}", .None)]
    Named { limit: u8, None: u8 },
}

// A `.name` inside an expression is a local of the field's name, which the
// constant `limit` above does not take over.
#[derive(quarvel::Error, Debug)]
#[error("{} {}", .limit * 2, u8::from(*.on))]
pub struct InExpressions {
    limit: u8,
    on: bool,
}

/// Fields declared by a macro's body and named by its caller, and the other
/// way round: the generated bindings resolve where the body refers to them.
macro_rules! body_declares {
    ($name:ident, $($format:tt)*) => {
        #[derive(quarvel::Error, Debug)]
        #[error($($format)*)]
        pub struct $name {
            a: u8,
            b: u8,
        }
    };
}

body_declares!(BodyFields, "{a} {b:?} {}", .a);
body_declares!(BodyFieldsInExpression, "{}", .a * 10 + .b);

macro_rules! caller_declares {
    ($name:ident, $variant:ident, $expr:ident, $field:ident) => {
        #[derive(quarvel::Error, Debug)]
        #[error("{} {a:?}", .$field)]
        pub struct $name {
            $field: u8,
        }

        #[derive(quarvel::Error, Debug)]
        pub enum $variant {
            #[error("{} {a:?}", .$field)]
            V { $field: u8 },
        }

        #[derive(quarvel::Error, Debug)]
        pub enum $expr {
            #[error("{}", .$field + 1)]
            V { $field: u8 },
        }
    };
}

caller_declares!(CallerFields, CallerFieldsEnum, CallerFieldsInExpression, a);

#[test]
fn fields_resolve_whoever_wrote_them() {
    let shown = [
        ::std::string::ToString::to_string(&LikeItems { limit: 3, None: 4 }),
        ::std::string::ToString::to_string(&LikeItemsEnum::Named { limit: 5, None: 6 }),
        ::std::string::ToString::to_string(&BodyFields { a: 1, b: 2 }),
        ::std::string::ToString::to_string(&CallerFields { a: 7 }),
        ::std::string::ToString::to_string(&CallerFieldsEnum::V { a: 8 }),
        ::std::string::ToString::to_string(&InExpressions { limit: 3, on: true }),
        ::std::string::ToString::to_string(&BodyFieldsInExpression { a: 1, b: 2 }),
        ::std::string::ToString::to_string(&CallerFieldsInExpression::V { a: 9 }),
    ];
    assert_eq!(
        shown,
        [
            "3 of 4 (3)",
            "5, 6",
            "1 2 1",
            "7 7",
            "8 8",
            "6 1",
            "12",
            "10"
        ]
    );
}

#[test]
fn fields_never_shadow_generated_locals() {
    let s = LikeLocals {
        a: 1,
        __display_a: 2,
        __formatter: 3,
        __field_a: 4,
    };
    assert_eq!(::std::string::ToString::to_string(&s), "1 2 3 4");
    let cases = [
        (LikeLocalsEnum::Shown { __formatter: 5 }, "5"),
        (LikeLocalsEnum::Path { __formatter: 6 }, "fmt 6"),
        (LikeLocalsEnum::Forward(Leaf), "leaf"),
    ];
    for (e, want) in cases {
        assert_eq!(::std::string::ToString::to_string(&e), want);
    }
}

#[test]
fn builds_and_works() {
    let e: Enum<Leaf> = Leaf.into();
    assert_eq!(
        ::std::string::ToString::to_string(&Enum::Generic::<Leaf>(Leaf)),
        "generic leaf"
    );
    let source = ::std::error::Error::source(&e);
    assert!(source.is_some());
    let s = Struct {
        code: 1,
        cause: ::core::option::Option::None,
    };
    assert_eq!(::std::string::ToString::to_string(&s), "struct 1 None");
}
