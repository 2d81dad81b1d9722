use quarvel::Error;

#[derive(Error)]
union U {
    a: u8,
}

// A union cannot derive `Debug`; the error trait needs it.
impl std::fmt::Debug for U {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("U")
    }
}

// The stand-by impls keep uses of `U` as an error free of follow-up errors.
fn show(u: &U) -> String {
    let error: &dyn std::error::Error = u;
    format!("{error} {u}")
}

fn main() {
    let _ = show(&U { a: 0 });
}
