//! `source()` of derived errors: the marked, named or `#[from]` field, an
//! empty `Option` source, transparent forwarding, trait-object and generic
//! sources.

use std::error::Error as StdError;

use quarvel::Error;

#[derive(Error, Debug)]
#[error("leaf")]
struct Leaf(&'static str);

#[derive(Error, Debug)]
#[error("marked")]
struct Marked {
    code: u8,
    #[source]
    cause: Leaf,
}

#[derive(Error, Debug)]
#[error("by name")]
struct ByName {
    source: Leaf,
}

#[derive(Error, Debug)]
#[error("tuple")]
struct Tuple(u8, #[source] Leaf);

#[derive(Error, Debug)]
#[error("from")]
struct Converted(#[from] Leaf);

#[derive(Error, Debug)]
#[error("optional")]
struct Optional {
    #[source]
    cause: Option<Leaf>,
}

#[derive(Error, Debug)]
#[error("raw")]
struct Raw {
    #[source]
    r#type: Leaf,
}

#[derive(Error, Debug)]
#[error("boxed")]
struct Boxed {
    source: Box<dyn StdError + Send + Sync>,
}

#[derive(Error, Debug)]
#[error("generic")]
struct Generic<E> {
    #[source]
    inner: E,
}

#[derive(Error, Debug)]
#[error("no source")]
struct Sourceless {
    code: u8,
}

#[derive(Error, Debug)]
#[error(transparent)]
struct Transparent(Marked);

#[derive(Error, Debug)]
enum Kind {
    #[error("marked")]
    Marked(u8, #[source] Leaf),
    #[error("by name")]
    ByName { code: u8, source: Leaf },
    #[error("optional")]
    Optional {
        #[from]
        cause: Option<Leaf>,
    },
    #[error("boxed")]
    Boxed(#[source] Box<dyn StdError + Send + Sync>),
    #[error(transparent)]
    Transparent(Marked),
    #[error("plain")]
    Plain(u8),
    #[error("unit")]
    Unit,
}

/// Whether `source` is `field` itself, not a copy or another error.
fn is<T: ?Sized>(source: Option<&(dyn StdError + 'static)>, field: &T) -> bool {
    match source {
        Some(source) => std::ptr::eq(
            source as *const dyn StdError as *const (),
            field as *const T as *const (),
        ),
        None => false,
    }
}

fn leaf() -> Leaf {
    Leaf("x")
}

#[test]
fn struct_source_is_the_source_field() {
    let e = Marked {
        code: 1,
        cause: leaf(),
    };
    assert!(is(e.source(), &e.cause));
    let e = ByName { source: leaf() };
    assert!(is(e.source(), &e.source));
    let e = Tuple(1, leaf());
    assert!(is(e.source(), &e.1));
    let e = Converted(leaf());
    assert!(is(e.source(), &e.0));
    let e = Raw { r#type: leaf() };
    assert!(is(e.source(), &e.r#type));
    let e = Generic { inner: leaf() };
    assert!(is(e.source(), &e.inner));
    assert!(Sourceless { code: 1 }.source().is_none());
}

#[test]
fn option_source_is_none_while_empty() {
    assert!(Optional { cause: None }.source().is_none());
    let e = Optional {
        cause: Some(leaf()),
    };
    assert!(is(e.source(), e.cause.as_ref().unwrap()));
    assert!(Kind::Optional { cause: None }.source().is_none());
    let e = Kind::Optional {
        cause: Some(leaf()),
    };
    let Kind::Optional { cause: Some(inner) } = &e else {
        unreachable!()
    };
    assert!(is(e.source(), inner));
}

#[test]
fn trait_object_sources() {
    let e = Boxed {
        source: Box::new(leaf()),
    };
    assert_eq!(e.source().unwrap().to_string(), "leaf");
    assert!(is(e.source(), &*e.source));
    let e = Kind::Boxed(Box::new(leaf()));
    assert_eq!(e.source().unwrap().to_string(), "leaf");
}

#[test]
fn transparent_reports_the_inner_errors_source() {
    let e = Transparent(Marked {
        code: 1,
        cause: leaf(),
    });
    assert!(is(e.source(), &e.0.cause));
    let e = Kind::Transparent(Marked {
        code: 1,
        cause: leaf(),
    });
    let Kind::Transparent(inner) = &e else {
        unreachable!()
    };
    assert!(is(e.source(), &inner.cause));
    // A transparent error over an error without a source has none either.
    #[derive(Error, Debug)]
    #[error(transparent)]
    struct Thin(Leaf);
    assert!(Thin(leaf()).source().is_none());
}

#[test]
fn enum_source_per_variant() {
    let e = Kind::Marked(1, leaf());
    let Kind::Marked(_, inner) = &e else {
        unreachable!()
    };
    assert!(is(e.source(), inner));
    let e = Kind::ByName {
        code: 1,
        source: leaf(),
    };
    let Kind::ByName { source: inner, .. } = &e else {
        unreachable!()
    };
    assert!(is(e.source(), inner));
    assert!(Kind::Plain(1).source().is_none());
    assert!(Kind::Unit.source().is_none());
}
