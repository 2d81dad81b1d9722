//! The runtime items that generated code uses, exercised with the same call
//! shapes the derive emits.

#![cfg_attr(quarvel_request, feature(error_generic_member_access))]

use std::error::Error as StdError;
use std::fmt::{self, Display};
use std::path::{Path, PathBuf};

#[derive(Debug)]
struct Leaf(&'static str);

impl Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl StdError for Leaf {}

static STATIC_LEAF: Leaf = Leaf("static");

/// One variant per field type a source can have; `source` goes through a
/// `match self` binding, which is a `&FieldType`.
#[derive(Debug)]
#[allow(clippy::redundant_allocation)]
enum Bound {
    Plain(Leaf),
    Boxed(Box<Leaf>),
    StaticRef(&'static Leaf),
    Dyn(Box<dyn StdError>),
    DynSend(Box<dyn StdError + Send>),
    DynSendSync(Box<dyn StdError + Send + Sync>),
    DynUnwind(Box<dyn StdError + Send + Sync + std::panic::UnwindSafe>),
    Twice(std::sync::Arc<Box<dyn StdError + Send + Sync>>),
    Thrice(std::rc::Rc<std::sync::Arc<Box<dyn StdError>>>),
}

impl Display for Bound {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("bound")
    }
}

impl ::quarvel::__private21::Error for Bound {
    fn source(&self) -> ::core::option::Option<&(dyn ::quarvel::__private21::Error + 'static)> {
        use ::quarvel::__private21::SourceArg;
        match self {
            Bound::Plain(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
            Bound::Boxed(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
            Bound::StaticRef(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
            Bound::Dyn(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
            Bound::DynSend(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
            Bound::DynSendSync(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
            Bound::DynUnwind(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
            Bound::Twice(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
            Bound::Thrice(source) => {
                ::core::option::Option::Some(SourceArg { field: source }.__quarvel_source())
            }
        }
    }
}

/// The same field types reached as `self.field`.
#[derive(Debug)]
struct Fields<T> {
    plain: Leaf,
    boxed: Box<Leaf>,
    static_ref: &'static Leaf,
    dyn_send_sync: Box<dyn StdError + Send + Sync>,
    generic: T,
    pick: usize,
}

impl<T> Display for Fields<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("fields")
    }
}

impl<T: ::quarvel::__private21::Error + 'static> ::quarvel::__private21::Error for Fields<T> {
    fn source(&self) -> ::core::option::Option<&(dyn ::quarvel::__private21::Error + 'static)> {
        use ::quarvel::__private21::SourceArg;
        ::core::option::Option::Some(match self.pick {
            0 => SourceArg { field: &self.plain }.__quarvel_source(),
            1 => SourceArg { field: &self.boxed }.__quarvel_source(),
            2 => SourceArg {
                field: &self.static_ref,
            }
            .__quarvel_source(),
            3 => SourceArg {
                field: &self.dyn_send_sync,
            }
            .__quarvel_source(),
            _ => SourceArg {
                field: &self.generic,
            }
            .__quarvel_source(),
        })
    }
}

fn leaf_of<'a>(error: &'a (dyn StdError + 'static)) -> Option<&'a Leaf> {
    error
        .downcast_ref::<Leaf>()
        .or_else(|| error.downcast_ref::<Box<Leaf>>().map(|b| &**b))
}

#[test]
fn source_arg_reaches_the_field() {
    let cases: Vec<(Bound, &str)> = vec![
        (Bound::Plain(Leaf("plain")), "plain"),
        (Bound::Boxed(Box::new(Leaf("boxed"))), "boxed"),
        (Bound::StaticRef(&STATIC_LEAF), "static"),
        (Bound::Dyn(Box::new(Leaf("dyn"))), "dyn"),
        (Bound::DynSend(Box::new(Leaf("send"))), "send"),
        (Bound::DynSendSync(Box::new(Leaf("sync"))), "sync"),
        (Bound::DynUnwind(Box::new(Leaf("unwind"))), "unwind"),
        (
            Bound::Twice(std::sync::Arc::new(Box::new(Leaf("twice")))),
            "twice",
        ),
        (
            Bound::Thrice(std::rc::Rc::new(std::sync::Arc::new(Box::new(Leaf(
                "thrice",
            ))))),
            "thrice",
        ),
    ];
    for (error, expected) in &cases {
        let source = error.source().expect("a source");
        assert_eq!(source.to_string(), *expected);
        // The trait object must be the leaf itself (or a box of it), not a
        // view of the box that holds a trait object.
        let static_ref = matches!(error, Bound::StaticRef(_));
        if !static_ref {
            assert_eq!(
                leaf_of(source).map(|leaf| leaf.0),
                Some(*expected),
                "{error:?}"
            );
        }
    }

    let mut fields = Fields {
        plain: Leaf("plain"),
        boxed: Box::new(Leaf("boxed")),
        static_ref: &STATIC_LEAF,
        dyn_send_sync: Box::new(Leaf("sync")),
        generic: Leaf("generic"),
        pick: 0,
    };
    for (pick, expected) in ["plain", "boxed", "static", "sync", "generic"]
        .into_iter()
        .enumerate()
    {
        fields.pick = pick;
        assert_eq!(
            fields.source().map(|s| s.to_string()).as_deref(),
            Some(expected)
        );
    }
    let dyn_source = {
        fields.pick = 3;
        fields.source().unwrap()
    };
    assert!(std::ptr::addr_eq(dyn_source, &*fields.dyn_send_sync));
}

#[cfg(feature = "std")]
#[test]
fn backtrace_is_built_the_generated_ways() {
    struct Held {
        direct: ::quarvel::__private21::Backtrace,
        optional: Option<::quarvel::__private21::Backtrace>,
        shared: std::sync::Arc<::quarvel::__private21::Backtrace>,
    }
    // Generated code converts into the field type even when it is `Backtrace`.
    #[allow(clippy::useless_conversion)]
    let held = Held {
        direct: ::core::convert::From::from(::quarvel::__private21::Backtrace::capture()),
        optional: ::core::option::Option::Some(::quarvel::__private21::Backtrace::capture()),
        shared: ::core::convert::From::from(::quarvel::__private21::Backtrace::capture()),
    };
    assert_eq!(held.direct.status(), held.shared.status());
    assert!(held.optional.is_some());
}

/// Each kind of `#[backtrace]` field is read as the backtrace it holds, and
/// a field of any other type, such as another type named `Backtrace`, as
/// holding none.
#[cfg(feature = "std")]
#[test]
fn backtrace_fields_are_read_through_their_type() {
    use ::quarvel::__private21::{Backtrace, BacktraceArg};
    use std::rc::Rc;
    use std::sync::Arc;

    mod other {
        pub struct Backtrace;
    }

    let own = Backtrace::disabled();
    let boxed = Box::new(Backtrace::disabled());
    let counted = Rc::new(Backtrace::disabled());
    let shared = Arc::new(Backtrace::disabled());
    let reference = &own;
    let read: [(Option<&Backtrace>, &Backtrace); 5] = [
        (BacktraceArg::new(&own).__quarvel_backtrace(), &own),
        (BacktraceArg::new(&boxed).__quarvel_backtrace(), &*boxed),
        (BacktraceArg::new(&counted).__quarvel_backtrace(), &*counted),
        (BacktraceArg::new(&shared).__quarvel_backtrace(), &*shared),
        (
            BacktraceArg::new(&reference).__quarvel_backtrace(),
            reference,
        ),
    ];
    for (got, want) in read {
        assert!(std::ptr::eq(got.unwrap(), want));
    }
    let some = Some(Arc::new(Backtrace::disabled()));
    let got = BacktraceArg::new(&some).__quarvel_backtrace().unwrap();
    assert!(std::ptr::eq(got, &**some.as_ref().unwrap()));
    assert!(BacktraceArg::new(&None::<Backtrace>)
        .__quarvel_backtrace()
        .is_none());
    assert!(BacktraceArg::new(&None::<&Backtrace>)
        .__quarvel_backtrace()
        .is_none());
    assert!(BacktraceArg::new(&other::Backtrace)
        .__quarvel_backtrace()
        .is_none());
    assert!(BacktraceArg::new(&Some(other::Backtrace))
        .__quarvel_backtrace()
        .is_none());
    assert!(BacktraceArg::new(&String::new())
        .__quarvel_backtrace()
        .is_none());
}

#[cfg(quarvel_request)]
mod provide {
    use super::*;
    use ::quarvel::__private21::Backtrace;

    #[derive(Debug, PartialEq)]
    struct Tag(u32);

    #[derive(Debug)]
    struct Inner(Tag);

    impl Display for Inner {
        fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
            f.write_str("inner")
        }
    }

    impl StdError for Inner {
        fn provide<'a>(&'a self, request: &mut core::error::Request<'a>) {
            request.provide_ref::<Tag>(&self.0);
        }
    }

    #[derive(Debug)]
    struct Outer {
        source: Box<dyn StdError + Send + Sync>,
        backtrace: Backtrace,
    }

    impl Display for Outer {
        fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
            f.write_str("outer")
        }
    }

    impl ::quarvel::__private21::Error for Outer {
        fn provide<'a>(&'a self, request: &mut core::error::Request<'a>) {
            use ::quarvel::__private21::QuarvelProvide as _;
            ::quarvel::__private21::provide_backtrace(
                request,
                ::quarvel::__private21::BacktraceArg::new(&self.backtrace).__quarvel_backtrace(),
            );
            self.source.quarvel_provide(request);
        }
    }

    #[test]
    fn provide_forwards_through_trait_objects() {
        let outer = Outer {
            source: Box::new(Inner(Tag(7))),
            backtrace: Backtrace::capture(),
        };
        let backtrace = core::error::request_ref::<Backtrace>(&outer).expect("backtrace provided");
        assert!(std::ptr::eq(backtrace, &outer.backtrace));
        assert_eq!(core::error::request_ref::<Tag>(&outer), Some(&Tag(7)));
        assert_eq!(core::error::request_ref::<u8>(&outer), None);
    }
}

/// Each binding is what `let Self { .. } = self` gives for a field: a `&T`.
/// Anything that is not a path goes to the format string as itself, whether
/// it has `Display` or not: the format string is where a missing one is
/// reported.
#[test]
fn display_arg_shows_other_fields_as_themselves() {
    use ::quarvel::__private21::{AsDisplay as _, DisplayArg};

    fn generic<T: Display>(binding: &T) -> String {
        let shown: &T = DisplayArg(binding).display();
        shown.to_string()
    }

    struct Fields {
        number: u32,
        text: String,
        str_ref: &'static str,
        bytes: Vec<u8>,
    }
    let fields = Fields {
        number: 7,
        text: "text".to_owned(),
        str_ref: "str",
        bytes: vec![1],
    };
    let Fields {
        number,
        text,
        str_ref,
        bytes,
    } = &fields;

    let number: &u32 = DisplayArg(number).display();
    let text: &String = DisplayArg(text).display();
    let str_ref: &&str = DisplayArg(str_ref).display();
    let bytes: &Vec<u8> = DisplayArg(bytes).display();
    assert_eq!(
        format!("{number} {text} {str_ref} {bytes:?}"),
        "7 text str [1]"
    );
    assert_eq!(generic(&5u8), "5");
    assert_eq!(generic(&"s"), "s");
}

#[cfg(feature = "std")]
#[test]
fn display_arg_shows_paths_through_their_display_adapter() {
    use ::quarvel::__private21::DisplayArg;
    use std::borrow::Cow;
    use std::rc::Rc;
    use std::sync::Arc;

    struct Fields {
        path_buf: PathBuf,
        boxed_path: Box<Path>,
        path_ref: &'static Path,
        ref_ref: &'static &'static Path,
        cow: Cow<'static, Path>,
        rc: Rc<PathBuf>,
        arc: Arc<Path>,
    }
    let fields = Fields {
        path_buf: PathBuf::from("dir/file.txt"),
        boxed_path: Path::new("boxed").into(),
        path_ref: Path::new("static/path"),
        ref_ref: &*Box::leak(Box::new(Path::new("twice"))),
        cow: Cow::Borrowed(Path::new("cow")),
        rc: Rc::new(PathBuf::from("rc")),
        arc: Path::new("arc").into(),
    };
    let Fields {
        path_buf,
        boxed_path,
        path_ref,
        ref_ref,
        cow,
        rc,
        arc,
    } = &fields;

    let shown: [std::path::Display<'_>; 8] = [
        DisplayArg(path_buf).display(),
        DisplayArg(boxed_path).display(),
        DisplayArg(path_ref).display(),
        DisplayArg(ref_ref).display(),
        DisplayArg(cow).display(),
        DisplayArg(rc).display(),
        DisplayArg(arc).display(),
        DisplayArg(Path::new("p")).display(),
    ];
    let text: Vec<String> = shown.iter().map(ToString::to_string).collect();
    assert_eq!(
        text,
        [
            "dir/file.txt",
            "boxed",
            "static/path",
            "twice",
            "cow",
            "rc",
            "arc",
            "p"
        ]
    );
}

#[test]
fn var_formats_the_pointer_of_the_field() {
    use ::quarvel::__private21::PointerArg;

    let value = 5;
    let reference: &i32 = &value;
    let raw: *const u8 = 0x1234 as *const u8;
    let boxed = Box::new(1u64);
    let unsized_ref: &str = "abc";

    let cases = [
        (
            format!("{:p}", PointerArg(&reference)),
            format!("{reference:p}"),
        ),
        (format!("{:p}", PointerArg(&raw)), format!("{raw:p}")),
        (format!("{:p}", PointerArg(&boxed)), format!("{boxed:p}")),
        (
            format!("{:#p}", PointerArg(&unsized_ref)),
            format!("{unsized_ref:#p}"),
        ),
    ];
    for (var, field) in &cases {
        assert_eq!(var, field);
    }
    assert_ne!(
        format!("{:p}", PointerArg(&reference)),
        format!("{:p}", &reference)
    );
    assert_eq!(format!("{:p}", PointerArg(&raw)), "0x1234");
}
