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

/// Sources behind pointers, as many as the type shows, and trait objects with
/// any auto traits: `source()` returns the first of the field and what it
/// dereferences to that is an error.
mod behind_pointers {
    use std::error::Error as StdError;
    use std::panic::{RefUnwindSafe, UnwindSafe};
    use std::rc::Rc;
    use std::sync::Arc;

    use quarvel::Error;

    use super::{leaf, Leaf};

    #[derive(Error, Debug)]
    #[allow(
        clippy::redundant_allocation,
        clippy::borrowed_box,
        clippy::type_complexity
    )]
    enum Behind {
        #[error("boxed")]
        Boxed(#[source] Box<Leaf>),
        #[error("four boxes")]
        FourBoxes(#[source] Box<Box<Box<Box<dyn StdError + Send + Sync>>>>),
        #[error("mixed")]
        Mixed(#[source] Arc<Rc<Box<Box<Leaf>>>>),
        #[error("reference")]
        Reference(#[source] &'static &'static Box<dyn StdError + Sync>),
        #[error("sync")]
        Sync(#[source] Box<dyn StdError + Sync>),
        #[error("unpin")]
        Unpin(#[source] Box<dyn StdError + Unpin + Send>),
        #[error("unwind")]
        Unwind(#[source] Box<dyn StdError + RefUnwindSafe + Sync>),
        #[error("every auto trait")]
        Every(#[source] Box<dyn StdError + Send + Sync + Unpin + UnwindSafe + RefUnwindSafe>),
        #[error("optional")]
        Optional(#[source] Option<Box<Box<Box<Box<dyn StdError>>>>>),
        #[error("hidden")]
        Hidden(#[source] Hidden),
        #[error("hidden twice")]
        HiddenTwice(#[source] HiddenTwice),
        #[error("hidden three times")]
        HiddenThrice(#[source] HiddenThrice),
    }

    // Pointers no written type shows: one, two and three dereferences.
    type Hidden = Box<dyn StdError + Send + Sync>;
    type HiddenTwice = Rc<Box<dyn StdError>>;
    #[allow(clippy::redundant_allocation)]
    type HiddenThrice = Arc<Box<Box<dyn StdError + Send + Sync>>>;

    fn boxed<E: StdError + 'static>(e: E) -> Box<E> {
        Box::new(e)
    }

    #[test]
    #[allow(clippy::borrowed_box, clippy::arc_with_non_send_sync)]
    fn source_is_the_first_error_behind_the_pointers() {
        let inner: Box<dyn StdError + Sync> = Box::new(leaf());
        let leaked: &'static Box<dyn StdError + Sync> = Box::leak(Box::new(inner));
        // Each case, and the type `source()` returns.
        type Check = fn(&(dyn StdError + 'static)) -> bool;
        let cases: Vec<(Behind, Check)> = vec![
            // A box of an error is an error itself: the box is the source.
            (Behind::Boxed(boxed(leaf())), |s| s.is::<Box<Leaf>>()),
            (
                Behind::FourBoxes(Box::new(Box::new(Box::new(Box::new(leaf()))))),
                |s| s.is::<Leaf>(),
            ),
            // `Rc` is no error; the boxes inside it are.
            (
                Behind::Mixed(Arc::new(Rc::new(Box::new(Box::new(leaf()))))),
                |s| s.is::<Box<Box<Leaf>>>(),
            ),
            (Behind::Reference(Box::leak(Box::new(leaked))), |s| {
                s.is::<Leaf>()
            }),
            (Behind::Sync(Box::new(leaf())), |s| s.is::<Leaf>()),
            (Behind::Unpin(Box::new(leaf())), |s| s.is::<Leaf>()),
            (Behind::Unwind(Box::new(leaf())), |s| s.is::<Leaf>()),
            (Behind::Every(Box::new(leaf())), |s| s.is::<Leaf>()),
            (
                Behind::Optional(Some(Box::new(Box::new(Box::new(Box::new(leaf())))))),
                |s| s.is::<Leaf>(),
            ),
            (Behind::Hidden(Box::new(leaf())), |s| s.is::<Leaf>()),
            (Behind::HiddenTwice(Rc::new(Box::new(leaf()))), |s| {
                s.is::<Leaf>()
            }),
            (
                Behind::HiddenThrice(Arc::new(Box::new(Box::new(leaf())))),
                |s| s.is::<Leaf>(),
            ),
        ];
        for (error, check) in &cases {
            let source = error.source().expect("a source");
            assert_eq!(source.to_string(), "leaf", "{error:?}");
            assert!(check(source), "{error:?}");
        }
        assert!(Behind::Optional(None).source().is_none());
    }
}

/// Methods of a user's trait, implemented for every type and in scope, with
/// the names of methods generated code or the runtime calls: `source()`
/// still finds the field.
mod user_methods_in_scope {
    use std::error::Error as StdError;

    use quarvel::Error;

    use super::{is, leaf, Leaf};

    // Never called: that is what the test shows.
    #[allow(dead_code, clippy::wrong_self_convention)]
    trait Shadow {
        fn as_source(&self) -> u8 {
            0
        }
        fn to_dyn_error(&self) -> u8 {
            0
        }
        fn as_ref(self) -> u8
        where
            Self: Sized,
        {
            0
        }
        fn source(&self) -> u8 {
            0
        }
    }

    impl<T: ?Sized> Shadow for T {}

    #[derive(Error, Debug)]
    #[error("shadowed")]
    struct Plain(#[source] Leaf);

    #[derive(Error, Debug)]
    #[error("shadowed")]
    struct Boxed(#[source] Box<dyn StdError + Send + Sync>);

    #[derive(Error, Debug)]
    #[error("shadowed")]
    struct Optional(#[source] Option<Box<dyn StdError>>);

    #[derive(Error, Debug)]
    enum Kind {
        #[error("boxed")]
        Boxed(#[source] Box<Box<dyn StdError>>),
        #[error("optional")]
        Optional(#[source] Option<Leaf>),
        #[error(transparent)]
        Transparent(Box<dyn StdError>),
    }

    #[test]
    fn source_ignores_user_methods_of_the_same_name() {
        let e = Plain(leaf());
        assert!(is(StdError::source(&e), &e.0));
        let e = Boxed(Box::new(leaf()));
        assert!(is(StdError::source(&e), &*e.0));
        let e = Optional(Some(Box::new(leaf())));
        assert!(StdError::source(&e).unwrap().is::<Leaf>());
        let e = Kind::Boxed(Box::new(Box::new(leaf())));
        assert!(StdError::source(&e).unwrap().is::<Leaf>());
        let e = Kind::Optional(Some(leaf()));
        assert!(StdError::source(&e).unwrap().is::<Leaf>());
        let e = Kind::Transparent(Box::new(super::Marked {
            code: 1,
            cause: leaf(),
        }));
        assert!(StdError::source(&e).unwrap().is::<Leaf>());
    }
}
