use quarvel::Error;

#[derive(Error)]
union U {
    a: u8,
}
