//! Compiles the C++ engine under `cpp/` into the static library
//! `quarvel_engine`.

use std::fs;
use std::path::{Path, PathBuf};

/// Folders under `cpp/` whose sources are not part of the engine.
const EXCLUDED: [&str; 3] = ["tests", "tools", "fuzz"];

fn main() {
    println!("cargo:rerun-if-changed=cpp");

    let root = Path::new("cpp");
    let mut sources = Vec::new();
    collect_sources(root, root, &mut sources);
    sources.sort();
    assert!(!sources.is_empty(), "no C++ engine sources found under cpp/");

    cc::Build::new()
        .cpp(true)
        .std("c++20")
        .include("cpp")
        .warnings(true)
        .flag_if_supported("-fvisibility=hidden")
        .files(&sources)
        .compile("quarvel_engine");
}

fn collect_sources(root: &Path, dir: &Path, out: &mut Vec<PathBuf>) {
    let entries = fs::read_dir(dir).unwrap_or_else(|e| panic!("cannot read {}: {e}", dir.display()));
    for entry in entries {
        let path = entry
            .unwrap_or_else(|e| panic!("cannot read {}: {e}", dir.display()))
            .path();
        if path.is_dir() {
            let top_level = path.parent() == Some(root);
            let excluded = path
                .file_name()
                .and_then(|name| name.to_str())
                .is_some_and(|name| EXCLUDED.contains(&name));
            if !(top_level && excluded) {
                collect_sources(root, &path, out);
            }
        } else if path.extension().is_some_and(|ext| ext == "cpp") {
            out.push(path);
        }
    }
}
