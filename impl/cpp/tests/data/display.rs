// Display bodies: strings that reach the compiler as written, with the fields
// as arguments, and strings rewritten where they cannot stay.

// Named fields by every kind of placeholder; the adapter only where the type
// could be a path.
#[derive(Error)]
#[error("{code:?} at {path}, {name} {ptr:p} {hex:#x}")]
struct Named {
    code: u32,
    path: PathBuf,
    name: String,
    ptr: *const u8,
    hex: u64,
}

// Positional fields, then the user's arguments, then the named ones.
#[derive(Error)]
#[error("{1:?} {0} {n}", n = .0.len())]
struct Tuple(Vec<u8>, &'static str);

// Rewritten: a `{}` beside a named field would take it by position.
#[derive(Error)]
#[error("{} {code}", .code)]
struct Implicit {
    code: u8,
}

// Rewritten: one field shown through `{}` and `{:?}`, a positional field past
// a gap, a keyword field, a width from an argument.
#[derive(Error)]
#[error("{a} {a:?} {type} {b:w$}", w = 4)]
struct Rewritten {
    a: T,
    r#type: u8,
    b: u8,
}

#[derive(Error)]
#[error("{1}")]
struct Gap(u8, u8);

// A field named without the dot in the arguments gets a local of its name.
#[derive(Error)]
enum Arms {
    #[error("{} {}", code, .code)]
    Bare { code: u8 },
    #[error("{self:?} {0}")]
    Recursive(u8),
    #[error(fmt = render)]
    Path { a: u8, b: u8 },
    #[error(transparent)]
    Forward(Inner),
}
