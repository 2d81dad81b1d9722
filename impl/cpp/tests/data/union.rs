use quarvel::Error;

#[derive(Error, Debug)]
union U {
    a: u8,
}
