use quarvel::Error;

#[derive(Error)]
union U {
    a: u8,
}

// The stand-by impls keep uses of `U` as an error free of follow-up errors.
fn show(u: &U) -> String {
    let error: &dyn std::error::Error = u;
    format!("{error} {u}")
}

fn main() {
    let _ = show(&U { a: 0 });
}
