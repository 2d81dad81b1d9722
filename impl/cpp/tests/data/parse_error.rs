use quarvel::Error;

#[derive(Error)]
struct S {
    a u8,
}
