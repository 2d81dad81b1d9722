//! Reads every `struct`, `enum` and `union` item of the Rust files under a
//! directory with syn, hands each item's tokens to the engine's shape tool,
//! and compares the two descriptions of every item.
//!
//!     quarvel-corpus SHAPE_TOOL DIR [-v]
//!
//! Prints the counts (items, parsed, agreed, skipped files) and each item on
//! which the two disagree. Exits with 1 on any disagreement or engine error.

use std::fmt::Write as _;
use std::io::Write as _;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};
use std::{env, fs};

use proc_macro2::{Delimiter, TokenStream, TokenTree};
use quote::ToTokens;
use syn::visit::Visit;

/// Tokens separated by single spaces, delimiters as written, so that two
/// token sequences compare equal exactly when they hold the same tokens.
fn norm(tokens: TokenStream) -> String {
    let mut out = String::new();
    push_norm(tokens, &mut out);
    out
}

fn push_norm(tokens: TokenStream, out: &mut String) {
    for tree in tokens {
        match tree {
            TokenTree::Group(g) => {
                let (open, close) = match g.delimiter() {
                    Delimiter::Parenthesis => ("(", ")"),
                    Delimiter::Brace => ("{", "}"),
                    Delimiter::Bracket => ("[", "]"),
                    Delimiter::None => ("", ""),
                };
                word(out, open);
                push_norm(g.stream(), out);
                word(out, close);
            }
            TokenTree::Ident(i) => word(out, &i.to_string()),
            TokenTree::Punct(p) => word(out, &p.as_char().to_string()),
            TokenTree::Literal(l) => word(out, &l.to_string()),
        }
    }
}

fn word(out: &mut String, w: &str) {
    if w.is_empty() {
        return;
    }
    if !out.is_empty() {
        out.push(' ');
    }
    out.push_str(w);
}

fn tokens<T: ToTokens>(node: &T) -> String {
    norm(node.to_token_stream())
}

fn attr_paths(attrs: &[syn::Attribute]) -> String {
    let paths: Vec<String> = attrs.iter().map(|a| tokens(a.path())).collect();
    paths.join(",")
}

fn generics(g: &syn::Generics, out: &mut String) {
    for param in &g.params {
        let mut p = param.clone();
        let default = match &mut p {
            syn::GenericParam::Lifetime(l) => {
                l.attrs.clear();
                None
            }
            syn::GenericParam::Type(t) => {
                t.attrs.clear();
                t.eq_token = None;
                t.default.take().map(|d| tokens(&d))
            }
            syn::GenericParam::Const(c) => {
                c.attrs.clear();
                c.eq_token = None;
                c.default.take().map(|d| tokens(&d))
            }
        };
        let _ = writeln!(out, "param {}", tokens(&p));
        if let Some(d) = default {
            let _ = writeln!(out, "default {d}");
        }
    }
    if let Some(w) = &g.where_clause {
        for pred in &w.predicates {
            let _ = writeln!(out, "where {}", tokens(pred));
        }
    }
}

fn fields(f: &syn::Fields, out: &mut String) {
    let kind = match f {
        syn::Fields::Named(_) => "named",
        syn::Fields::Unnamed(_) => "unnamed",
        syn::Fields::Unit => "unit",
    };
    let _ = writeln!(out, "fields {kind}");
    for (i, field) in f.iter().enumerate() {
        let name = field
            .ident
            .as_ref()
            .map_or(i.to_string(), |id| id.to_string());
        let _ = writeln!(
            out,
            "field {name} | {} | {} | {}",
            tokens(&field.vis),
            tokens(&field.ty),
            attr_paths(&field.attrs)
        );
    }
}

fn header(
    kind: &str,
    attrs: &[syn::Attribute],
    vis: &syn::Visibility,
    name: &syn::Ident,
    out: &mut String,
) {
    let _ = writeln!(out, "kind {kind}");
    let _ = writeln!(out, "name {name}");
    let _ = writeln!(out, "attrs {}", attr_paths(attrs));
    let _ = writeln!(out, "vis {}", tokens(vis));
}

struct Item {
    place: String,
    text: String,
    shape: String,
}

struct Finder<'a> {
    file: &'a Path,
    items: Vec<Item>,
}

impl Finder<'_> {
    fn push<T: ToTokens + syn::spanned::Spanned>(&mut self, node: &T, shape: String) {
        let line = node.span().start().line;
        self.items.push(Item {
            place: format!("{}:{line}", self.file.display()),
            text: node.to_token_stream().to_string(),
            shape,
        });
    }
}

impl<'ast> Visit<'ast> for Finder<'_> {
    fn visit_item_struct(&mut self, i: &'ast syn::ItemStruct) {
        let mut s = String::new();
        header("struct", &i.attrs, &i.vis, &i.ident, &mut s);
        generics(&i.generics, &mut s);
        fields(&i.fields, &mut s);
        self.push(i, s);
        syn::visit::visit_item_struct(self, i);
    }

    fn visit_item_enum(&mut self, i: &'ast syn::ItemEnum) {
        let mut s = String::new();
        header("enum", &i.attrs, &i.vis, &i.ident, &mut s);
        generics(&i.generics, &mut s);
        for v in &i.variants {
            let disc = v
                .discriminant
                .as_ref()
                .map_or(String::new(), |(_, e)| tokens(e));
            let _ = writeln!(
                s,
                "variant {} | {} | {}",
                v.ident,
                disc,
                attr_paths(&v.attrs)
            );
            fields(&v.fields, &mut s);
        }
        self.push(i, s);
        syn::visit::visit_item_enum(self, i);
    }

    fn visit_item_union(&mut self, i: &'ast syn::ItemUnion) {
        let mut s = String::new();
        header("union", &i.attrs, &i.vis, &i.ident, &mut s);
        generics(&i.generics, &mut s);
        fields(&syn::Fields::Named(i.fields.clone()), &mut s);
        self.push(i, s);
        syn::visit::visit_item_union(self, i);
    }
}

fn rust_files(dir: &Path, out: &mut Vec<PathBuf>) {
    let Ok(entries) = fs::read_dir(dir) else {
        return;
    };
    let mut entries: Vec<_> = entries.filter_map(Result::ok).map(|e| e.path()).collect();
    entries.sort();
    for path in entries {
        if path.is_dir() {
            rust_files(&path, out);
        } else if path.extension().is_some_and(|e| e == "rs") {
            out.push(path);
        }
    }
}

fn main() {
    let args: Vec<String> = env::args().collect();
    if args.len() < 3 {
        eprintln!("usage: quarvel-corpus SHAPE_TOOL DIR [-v]");
        std::process::exit(2);
    }
    let verbose = args.iter().any(|a| a == "-v");
    let mut files = Vec::new();
    rust_files(Path::new(&args[2]), &mut files);

    let mut items = Vec::new();
    let mut skipped = 0usize;
    for file in &files {
        let Ok(text) = fs::read_to_string(file) else {
            skipped += 1;
            continue;
        };
        let Ok(parsed) = syn::parse_file(&text) else {
            skipped += 1;
            if verbose {
                eprintln!("skipped (syn cannot parse): {}", file.display());
            }
            continue;
        };
        let mut finder = Finder {
            file,
            items: Vec::new(),
        };
        finder.visit_file(&parsed);
        items.extend(finder.items);
    }

    // One record per item: its length in bytes on a line, then its text.
    let mut input = Vec::new();
    for item in &items {
        let _ = writeln!(input, "{}", item.text.len());
        input.extend_from_slice(item.text.as_bytes());
        input.push(b'\n');
    }
    let mut child = Command::new(&args[1])
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .spawn()
        .unwrap_or_else(|e| panic!("cannot run {}: {e}", args[1]));
    let mut stdin = child.stdin.take().expect("piped stdin");
    let writer = std::thread::spawn(move || stdin.write_all(&input));
    let output = child.wait_with_output().expect("shape tool output");
    writer
        .join()
        .expect("writer thread")
        .expect("write to the shape tool");
    if !output.status.success() {
        eprintln!("the shape tool failed: {}", output.status);
        std::process::exit(1);
    }
    let answers = String::from_utf8_lossy(&output.stdout);
    // Each answer ends with a line `end`.
    let mut shapes = Vec::new();
    let mut current = String::new();
    for line in answers.lines() {
        if line == "end" {
            shapes.push(std::mem::take(&mut current));
        } else {
            current.push_str(line);
            current.push('\n');
        }
    }
    if shapes.len() != items.len() {
        eprintln!(
            "the shape tool answered {} items of {}",
            shapes.len(),
            items.len()
        );
        std::process::exit(1);
    }

    let (mut parsed, mut agreed) = (0usize, 0usize);
    for (item, engine) in items.iter().zip(&shapes) {
        if let Some(error) = engine.strip_prefix("error ") {
            println!(
                "PARSE ERROR {}: {}\n  {}",
                item.place,
                error.trim_end(),
                item.text
            );
            continue;
        }
        parsed += 1;
        if *engine == item.shape {
            agreed += 1;
            continue;
        }
        println!("DISAGREE {}\n  {}", item.place, item.text);
        for (want, got) in item
            .shape
            .lines()
            .zip(engine.lines())
            .filter(|(w, g)| w != g)
            .take(3)
        {
            println!("  syn:    {want}\n  engine: {got}");
        }
        if item.shape.lines().count() != engine.lines().count() {
            println!(
                "  syn has {} lines, engine {}",
                item.shape.lines().count(),
                engine.lines().count()
            );
        }
    }
    println!(
        "files: {}, skipped files: {skipped}, items: {}, parsed: {parsed}, agreed: {agreed}, disagreed: {}, parse errors: {}",
        files.len(),
        items.len(),
        parsed - agreed,
        items.len() - parsed
    );
    if agreed != items.len() {
        std::process::exit(1);
    }
}
