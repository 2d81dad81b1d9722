//! The crate documentation against the files that hold what it shows: each
//! mistake's message against the compile-fail test with the compiler's whole
//! output, and the generated code against the reviewed expansion of the same
//! input.

use std::fs;
use std::path::{Path, PathBuf};

/// A fenced code block of the crate documentation.
struct Block {
    /// The info string after the opening fence, such as `compile_fail`.
    info: String,
    lines: Vec<String>,
    /// The documentation's text between the previous block and this one.
    before: String,
    /// The line of `src/lib.rs` that opens the block.
    at: usize,
}

fn repository() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR"))
        .parent()
        .expect("ui/ is inside the repository")
        .to_path_buf()
}

fn read(path: &Path) -> String {
    fs::read_to_string(path).unwrap_or_else(|e| panic!("cannot read {}: {e}", path.display()))
}

/// The code blocks of the crate documentation, the `//!` lines of `src/lib.rs`.
fn blocks() -> Vec<Block> {
    let source = read(&repository().join("src/lib.rs"));
    let mut blocks = Vec::new();
    let mut open: Option<Block> = None;
    let mut before = String::new();
    for (i, line) in source.lines().enumerate() {
        let Some(doc) = line.strip_prefix("//!") else {
            continue;
        };
        let doc = doc.strip_prefix(' ').unwrap_or(doc);
        let fence = doc.trim_start().strip_prefix("```");
        match (fence, open.take()) {
            (Some(info), None) => {
                open = Some(Block {
                    info: info.trim().to_string(),
                    lines: Vec::new(),
                    before: std::mem::take(&mut before),
                    at: i + 1,
                });
            }
            (Some(_), Some(block)) => blocks.push(block),
            (None, Some(mut block)) => {
                block.lines.push(doc.to_string());
                open = Some(block);
            }
            (None, None) => {
                before.push_str(doc);
                before.push('\n');
            }
        }
    }
    assert!(
        open.is_none(),
        "src/lib.rs: a code block of the docs is not closed"
    );
    blocks
}

/// The path after the last `ui/tests/ui/` in `text` up to `.stderr`.
fn last_ui_test(text: &str) -> Option<&str> {
    let start = text.rfind("ui/tests/ui/")?;
    let rest = &text[start..];
    Some(&rest[..rest.find(".stderr")? + ".stderr".len()])
}

#[test]
fn mistake_messages_are_held_by_compile_fail_tests() {
    let mut checked = 0;
    for block in blocks().iter().filter(|b| b.info == "compile_fail") {
        let messages: Vec<&str> = block
            .lines
            .iter()
            .filter_map(|line| line.find("// error").map(|i| line[i + 3..].trim_end()))
            .collect();
        if messages.is_empty() {
            continue;
        }
        let Some(held) = last_ui_test(&block.before) else {
            panic!(
                "src/lib.rs:{}: a mistake's message without the compile-fail test that holds it \
                 (name its `ui/tests/ui/*.stderr` before the example)",
                block.at
            );
        };
        let stderr = read(&repository().join(held));
        for message in messages {
            assert!(
                stderr.lines().any(|line| line == message),
                "src/lib.rs:{}: `{message}` is not a line of {held}",
                block.at
            );
        }
        checked += 1;
    }
    assert!(
        checked > 0,
        "no compile_fail example with a message found in src/lib.rs"
    );
}

#[test]
fn named_compile_fail_tests_exist() {
    for block in blocks() {
        let mut text = block.before.as_str();
        while let Some(start) = text.find("ui/tests/ui/") {
            let rest = &text[start..];
            let end = rest.find('`').unwrap_or(rest.len());
            let path = &rest[..end];
            assert!(
                repository().join(path).is_file(),
                "the docs before src/lib.rs:{} name {path}, which does not exist",
                block.at
            );
            text = &rest[end..];
        }
    }
}

/// The lines rustdoc shows: not those hidden with a leading `# `.
fn shown(block: &Block) -> String {
    let mut text = String::new();
    for line in &block.lines {
        let trimmed = line.trim_start();
        if trimmed != "#" && !trimmed.starts_with("# ") {
            text.push_str(line);
            text.push('\n');
        }
    }
    text
}

fn without_whitespace(text: &str) -> String {
    text.chars().filter(|c| !c.is_whitespace()).collect()
}

/// The file a block's hidden `# // <kind>: <path>` line names.
fn marked(block: &Block, kind: &str) -> Option<PathBuf> {
    let marker = format!("# // {kind}: ");
    block.lines.iter().find_map(|line| {
        line.trim_start()
            .strip_prefix(marker.as_str())
            .map(|path| repository().join(path.trim()))
    })
}

#[test]
fn generated_code_is_the_reviewed_expansion() {
    let mut checked = 0;
    for block in blocks() {
        for (kind, what) in [("input", "the input"), ("expansion", "the expansion")] {
            let Some(path) = marked(&block, kind) else {
                continue;
            };
            let mut file = read(&path);
            if kind == "input" {
                // The data file's own comments are not part of the example.
                file = file
                    .lines()
                    .filter(|line| !line.starts_with("//"))
                    .collect::<Vec<_>>()
                    .join("\n");
            }
            let shown = shown(&block);
            assert_eq!(
                without_whitespace(&shown),
                without_whitespace(&file),
                "src/lib.rs:{}: {what} shown differs from {} beyond whitespace; shown:\n{shown}\n\
                 file:\n{file}\n(regenerate the file as CONTRIBUTING.md says, then show it)",
                block.at,
                path.display()
            );
            checked += 1;
        }
    }
    assert_eq!(
        checked, 2,
        "the docs' example and its expansion are not both marked"
    );
}
