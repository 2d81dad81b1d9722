"""Writes the benchmark's user crates: the same error types derived by quarvel,
implemented by hand, and derived by a string-emitting reference derive."""

import os

# The 500-enum shape: one `#[from]` io::Error, named fields, a tuple with a
# debug placeholder, a source with an alternate hex placeholder, a unit variant.
ENUM_DERIVED = """\
#[derive(Debug, Error)]
pub enum E{n} {{
    #[error("read failed")]
    Io(#[from] io::Error),
    #[error("{{line}}: {{msg}}")]
    Parse {{ line: usize, msg: String }},
    #[error("{{0}} {{1:?}}")]
    Pair(u32, String),
    #[error("nested at {{at:#x}}")]
    Nested {{ #[source] cause: io::Error, at: u64 }},
    #[error("unit")]
    Unit,
}}
"""

ENUM_TYPE = """\
#[derive(Debug)]
pub enum E{n} {{
    Io(io::Error),
    Parse {{ line: usize, msg: String }},
    Pair(u32, String),
    Nested {{ cause: io::Error, at: u64 }},
    Unit,
}}
"""

# The impls a derive gives the shape above, written out; the reference derive
# emits exactly this text for the name it reads.
ENUM_IMPLS = """\
impl ::core::fmt::Display for E{n} {{
    fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {{
        match self {{
            E{n}::Io(..) => f.write_str("read failed"),
            E{n}::Parse {{ line, msg }} => ::core::write!(f, "{{}}: {{}}", line, msg),
            E{n}::Pair(a, b) => ::core::write!(f, "{{}} {{:?}}", a, b),
            E{n}::Nested {{ at, .. }} => ::core::write!(f, "nested at {{:#x}}", at),
            E{n}::Unit => f.write_str("unit"),
        }}
    }}
}}
impl ::std::error::Error for E{n} {{
    fn source(&self) -> ::core::option::Option<&(dyn ::std::error::Error + 'static)> {{
        match self {{
            E{n}::Io(source) => ::core::option::Option::Some(source),
            E{n}::Nested {{ cause, .. }} => ::core::option::Option::Some(cause),
            _ => ::core::option::Option::None,
        }}
    }}
}}
impl ::core::convert::From<io::Error> for E{n} {{
    fn from(source: io::Error) -> Self {{
        E{n}::Io(source)
    }}
}}
"""

PRELUDE = "#![allow(dead_code, unused_imports)]\nuse std::io;\n"

REFERENCE_DERIVE = '''\
//! A derive that reads every input token and answers with one string parse.
use proc_macro::{TokenStream, TokenTree};

const IMPLS: &str = include_str!("impls.txt");

fn walk(stream: TokenStream, name: &mut Option<String>, seen: &mut usize) {
    let mut after_enum = false;
    for tree in stream {
        *seen += 1;
        match tree {
            TokenTree::Group(group) => walk(group.stream(), name, seen),
            TokenTree::Ident(ident) => {
                let text = ident.to_string();
                if after_enum && name.is_none() {
                    *name = Some(text.clone());
                }
                after_enum = text == "enum";
            }
            _ => after_enum = false,
        }
    }
}

#[proc_macro_derive(Error, attributes(error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    let (mut name, mut seen) = (None, 0);
    walk(input, &mut name, &mut seen);
    assert!(seen > 0);
    IMPLS.replace("E{n}", &name.expect("an enum")).parse().unwrap()
}
'''


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w") as f:
        f.write(text)


def manifest(name, deps="", proc_macro=False):
    lib = "\n[lib]\nproc-macro = true\n" if proc_macro else ""
    return (
        f'[package]\nname = "{name}"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n'
        f"{lib}\n[dependencies]\n{deps}"
    )


def enums(count, style):
    out = [PRELUDE]
    if style == "quarvel":
        out.append("use quarvel::Error;\n")
    if style == "reference":
        out.append("use reference_derive::Error;\n")
    for n in range(count):
        if style == "hand":
            out.append(ENUM_TYPE.format(n=n))
            out.append(ENUM_IMPLS.format(n=n))
        else:
            out.append(ENUM_DERIVED.format(n=n))
    return "".join(out)


def wide_enum(count, style):
    out = [PRELUDE]
    if style == "quarvel":
        out.append("use quarvel::Error;\n#[derive(Debug, Error)]\npub enum Wide {\n")
        for i in range(count):
            out.append(f'    #[error("variant {i}: {{code}}")]\n    V{i} {{ code: u32 }},\n')
        out.append("}\n")
        return "".join(out)
    out.append("#[derive(Debug)]\npub enum Wide {\n")
    out.extend(f"    V{i} {{ code: u32 }},\n" for i in range(count))
    out.append(
        "}\nimpl ::core::fmt::Display for Wide {\n"
        "    fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {\n"
        "        match self {\n"
    )
    out.extend(
        f'            Wide::V{i} {{ code }} => ::core::write!(f, "variant {i}: {{}}", code),\n'
        for i in range(count)
    )
    out.append("        }\n    }\n}\nimpl ::std::error::Error for Wide {}\n")
    return "".join(out)


def wide_struct(count, style):
    fmt = " ".join(f"{{f{i}}}" for i in range(count))
    fields = "".join(f"    f{i}: u32,\n" for i in range(count))
    if style == "quarvel":
        return (
            f'{PRELUDE}use quarvel::Error;\n#[derive(Debug, Error)]\n#[error("{fmt}")]\n'
            f"pub struct Wide {{\n{fields}}}\n"
        )
    plain = " ".join("{}" for _ in range(count))
    args = ", ".join(f"self.f{i}" for i in range(count))
    return (
        f"{PRELUDE}#[derive(Debug)]\npub struct Wide {{\n{fields}}}\n"
        "impl ::core::fmt::Display for Wide {\n"
        "    fn fmt(&self, f: &mut ::core::fmt::Formatter<'_>) -> ::core::fmt::Result {\n"
        f'        ::core::write!(f, "{plain}", {args})\n'
        "    }\n}\nimpl ::std::error::Error for Wide {}\n"
    )


def generate(root, repo, scale_sizes):
    """Writes a workspace of user crates under `root`; returns their names."""
    quarvel = f'quarvel = {{ path = "{repo}" }}\n'
    reference = 'reference_derive = { path = "../reference_derive" }\n'
    crates = {}

    def crate(name, text, deps=""):
        write(os.path.join(root, name, "Cargo.toml"), manifest(name, deps))
        write(os.path.join(root, name, "src", "lib.rs"), text)
        crates[name] = True

    write(
        os.path.join(root, "reference_derive", "Cargo.toml"),
        manifest("reference_derive", proc_macro=True),
    )
    write(os.path.join(root, "reference_derive", "src", "lib.rs"), REFERENCE_DERIVE)
    impls = ENUM_IMPLS.replace("{{", "{").replace("}}", "}")
    write(os.path.join(root, "reference_derive", "src", "impls.txt"), impls)

    crate("enums500_hand", enums(500, "hand"))
    crate("enums500_quarvel", enums(500, "quarvel"), quarvel)
    crate("enums500_reference", enums(500, "reference"), reference)
    for size in scale_sizes:
        for style in ("hand", "quarvel"):
            deps = quarvel if style == "quarvel" else ""
            crate(f"variants{size}_{style}", wide_enum(size, style), deps)
            crate(f"enums{size}_{style}", enums(size, style), deps)
            crate(f"fields{size}_{style}", wide_struct(size, style), deps)

    members = ["reference_derive"] + sorted(crates)
    write(
        os.path.join(root, "Cargo.toml"),
        "[workspace]\nresolver = \"2\"\nmembers = [\n"
        + "".join(f'    "{m}",\n' for m in members)
        + "]\n",
    )
    return sorted(crates)
