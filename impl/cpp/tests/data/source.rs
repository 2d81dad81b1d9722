// The `source` methods: the field as `&dyn Error` through the runtime's
// `SourceArg`, `Option` sources through `.as_ref()?`, transparent errors
// forwarding to their field's own source.

#[derive(Error)]
struct ByName {
    source: Inner,
}

#[derive(Error)]
struct Marked(u8, #[source] Inner);

#[derive(Error)]
struct Converted(#[from] Inner);

#[derive(Error)]
struct Optional {
    #[source]
    cause: Option<Inner>,
}

#[derive(Error)]
struct Keyword {
    #[source]
    r#type: Inner,
}

#[derive(Error)]
#[error(transparent)]
struct Transparent(Inner);

#[derive(Error)]
#[error(transparent)]
struct TransparentOption {
    inner: Option<Inner>,
}

#[derive(Error)]
enum Every {
    #[error(transparent)]
    Other(Box<dyn Error>),
    Io(#[source] Inner, u8),
    Named {
        #[from]
        cause: Option<Inner>,
    },
    ByName {
        source: Inner,
    },
    Plain(u8),
    Unit,
}
