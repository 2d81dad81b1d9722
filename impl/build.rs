//! Compiles the C++ engine under `cpp/` into the static library
//! `quarvel_engine`.
//!
//! The engine is compiled on every clean build of a user's crate, so its
//! sources are built as two translation units, compiled side by side: the
//! headers are read and their templates instantiated twice instead of once
//! per file, and the two halves take about half the time of the whole. The
//! CMake build checks the single-unit form (`CMAKE_UNITY_BUILD`), which holds
//! every source of either unit, in the test script.
//!
//! On Unix hosts the C++ compiler is run directly, which spares every user the
//! build of a compiler-discovery crate; Windows hosts use `cc` to find MSVC or
//! MinGW. The proc-macro runs inside the compiler, so the engine is built for
//! the host: the compiler and flags are read from `CXX_<triple>`, `HOST_CXX`
//! and then `CXX` (the same for `CXXFLAGS`, `AR` and `CXXSTDLIB`), as `cc`
//! reads them for a host build. When none names a compiler, `clang++` is tried
//! before `c++`: it builds the engine at `-O0` in about two thirds of g++'s
//! time (GCC 12 and Clang 14 on x86_64 Linux).
//! The script's output, which `cargo build -vv` shows, names the compiler
//! that built the engine and why it was chosen.

#![cfg_attr(windows, allow(dead_code))]

use std::env;
use std::fs;
use std::path::{Path, PathBuf};

/// Lists the engine's translation units, one path under `cpp/` per line.
const SOURCE_LIST: &str = "cpp/sources.txt";

/// The optimization level when cargo asks for none (its default for build
/// scripts and proc-macros, in release builds too). At `-O1` an expansion
/// takes about 0.1 ms less (40% of the engine's instructions), but the
/// engine takes about five times as long to compile, which every clean build
/// pays (CI pays it on every run); a typical crate derives a few dozen
/// errors, so `-O0` costs its users less. A third unit of the hottest
/// sources alone (`ffi/wire.cpp`, `quote/quote.cpp`, `tt/tt.cpp`) at `-O1`
/// saves 0.13 M instructions an expansion of the benchmark's enum (20% of
/// the engine's), but the headers it parses again and its optimization add
/// about 2 s of CPU to the engine's compile, about 40%.
const DEFAULT_OPT: &str = "0";

const INSTALL_HINT: &str = "install a C++20 compiler such as g++ 12 or clang++ 14 or newer \
                            (Debian and Ubuntu: `apt install g++`), or name one in CXX";

// Every clean build compiles this script, unoptimized unless a profile says
// otherwise, so it is written to instantiate little generic code: loops and
// matches rather than closures and iterator adaptors, and few argument types
// (`&str`, `&OsStr`, `&Path`) for std's generic functions. Measured with
// rustc 1.95 compiling the script as a dependency's (no incremental state),
// 514 M instructions in all: `split_at_byte`, `trim` and `first_word` in
// place of `str::lines`, `str::trim` and `str::split_whitespace` save 41 M
// (8%), and the commands kept from being dropped another 43 M (8%); each is
// 10 to 20 ms of the script's compile.

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let cpp = manifest_dir.join("cpp");
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));
    let units = write_units(&manifest_dir.join(SOURCE_LIST), &cpp, &out_dir);

    let level = env::var("OPT_LEVEL");
    let opt = match level.as_deref() {
        Ok("0") | Err(_) => DEFAULT_OPT,
        Ok("z") => "s",
        Ok(level) => level,
    };
    build::compile(&units, &cpp, &out_dir, opt);
    // Printed once the engine is built: a failed script is rerun anyway, and
    // cargo shows its output above the error, which must come first.
    println!("cargo::rerun-if-changed=cpp");
}

/// How many translation units the engine is compiled as.
const UNITS: usize = 2;

/// Writes the translation units that include the engine's sources, in list
/// order and of about equal size, and returns their paths. A file is
/// rewritten only when its text changes.
fn write_units(list: &Path, cpp: &Path, out_dir: &Path) -> [PathBuf; UNITS] {
    let listed = match fs::read_to_string(list) {
        Ok(listed) => listed,
        Err(e) => fail(&format!("cannot read {}: {e}", list.display())),
    };
    let mut sources: Vec<(&str, u64)> = Vec::new();
    let mut total = 0;
    let mut rest = listed.as_str();
    while !rest.is_empty() {
        let (line, after) = split_at_byte(rest, b'\n');
        rest = after;
        let line = trim(line);
        if !line.is_empty() && line.as_bytes()[0] != b'#' {
            let path = cpp.join(line);
            let size = match fs::metadata(path.as_path()) {
                Ok(meta) => meta.len(),
                Err(e) => fail(&format!("cannot read {}: {e}", path.display())),
            };
            total += size;
            sources.push((line, size));
        }
    }
    let units = [
        out_dir.join("quarvel_engine_0.cpp"),
        out_dir.join("quarvel_engine_1.cpp"),
    ];
    let mut texts = [String::new(), String::new()];
    let mut before = 0;
    for (line, size) in sources {
        // A source goes to the second unit once half of all the text is in
        // the first.
        let text = &mut texts[usize::from(2 * before >= total)];
        before += size;
        // Found through the `cpp` include directory, with `/` on every host.
        text.push_str("#include \"");
        text.push_str(line);
        text.push_str("\"\n");
    }
    for (i, text) in texts.into_iter().enumerate() {
        let text = format!("// Generated by build.rs: part {i} of the engine.\n{text}");
        write_if_changed(&units[i], text);
    }
    units
}

/// Writes `text` to `path` unless the file holds it already.
fn write_if_changed(path: &Path, text: String) {
    let unchanged = match fs::read_to_string(path) {
        Ok(old) => old == text,
        Err(_) => false,
    };
    if !unchanged {
        if let Err(e) = fs::write(path, text) {
            fail(&format!("cannot write {}: {e}", path.display()));
        }
    }
}

/// `text` before its first `byte`, an ASCII one, and the text after that
/// byte (empty when there is none).
fn split_at_byte(text: &str, byte: u8) -> (&str, &str) {
    let bytes = text.as_bytes();
    let mut end = 0;
    while end < bytes.len() && bytes[end] != byte {
        end += 1;
    }
    let (head, tail) = text.split_at(end);
    if tail.is_empty() {
        (head, tail)
    } else {
        (head, tail.split_at(1).1)
    }
}

/// `text` from its first character that is not whitespace.
fn skip_space(text: &str) -> &str {
    let mut chars = text.chars();
    loop {
        let rest = chars.as_str();
        match chars.next() {
            Some(c) if c.is_whitespace() => {}
            _ => return rest,
        }
    }
}

/// `text` without whitespace at either end, as `str::trim` gives it.
fn trim(text: &str) -> &str {
    let text = skip_space(text);
    let mut chars = text.chars();
    let mut end = 0;
    while let Some(c) = chars.next() {
        if !c.is_whitespace() {
            end = text.len() - chars.as_str().len();
        }
    }
    text.split_at(end).0
}

/// The first whitespace-separated word of `text` (empty when there is
/// none) and the text after it: `str::split_whitespace` one word at a time.
fn first_word(text: &str) -> (&str, &str) {
    let text = skip_space(text);
    let mut chars = text.chars();
    let mut end = text.len();
    loop {
        let rest = chars.as_str();
        match chars.next() {
            Some(c) if !c.is_whitespace() => {}
            Some(_) => {
                end -= rest.len();
                break;
            }
            None => break,
        }
    }
    text.split_at(end)
}

/// Stops the build with one message; a panic would add a backtrace hint.
fn fail(message: &str) -> ! {
    eprintln!("error: quarvel-impl: {message}");
    std::process::exit(1);
}

/// The host's C++ settings, with the per-triple and `HOST_` forms first.
struct Settings {
    target: String,
    kind: &'static str,
    /// The `rerun-if-env-changed` lines of the variables read, printed by
    /// `print_reruns` after a successful build.
    reruns: String,
}

impl Settings {
    fn new() -> Settings {
        let target = env::var("TARGET").expect("cargo sets TARGET");
        let host = env::var("HOST").expect("cargo sets HOST");
        let kind = if host == target { "HOST" } else { "TARGET" };
        Settings {
            target,
            kind,
            reruns: String::new(),
        }
    }

    /// The value and name of the first of `<base>_<triple>`,
    /// `<base>_<triple with _>`, `HOST_<base>` and `<base>` that is set.
    fn get(&mut self, base: &str) -> Option<(String, String)> {
        let mut underscored = format!("{base}_");
        for c in self.target.chars() {
            underscored.push(if c == '-' { '_' } else { c });
        }
        let mut found = None;
        let reruns = &mut self.reruns;
        look(format!("{base}_{}", self.target), &mut found, reruns);
        look(underscored, &mut found, reruns);
        look(format!("{}_{base}", self.kind), &mut found, reruns);
        look(base.to_string(), &mut found, reruns);
        found
    }

    /// Asks cargo to rerun the script when a variable read changes.
    fn print_reruns(&self) {
        print!("{}", self.reruns);
    }
}

/// Notes in `reruns` that the script reads the variable `name`, and puts its
/// value and name in `found` if it is set and `found` is empty.
fn look(name: String, found: &mut Option<(String, String)>, reruns: &mut String) {
    reruns.push_str("cargo::rerun-if-env-changed=");
    reruns.push_str(name.as_str());
    reruns.push('\n');
    if found.is_none() {
        if let Ok(value) = env::var(name.as_str()) {
            *found = Some((value, name));
        }
    }
}

#[cfg(not(windows))]
mod build {
    use super::{fail, first_word, split_at_byte, trim, Settings, INSTALL_HINT, UNITS};
    use std::io::{ErrorKind, Write};
    use std::mem::ManuallyDrop;
    use std::path::{Path, PathBuf};
    use std::process::{Child, Command, Output, Stdio};

    /// Flags the engine cannot do without. They come after the environment's
    /// flags, where the compiler lets the last one win.
    const REQUIRED: [&str; 5] = [
        "-std=c++20",
        "-fexceptions",
        "-fPIC",
        "-w",
        "-fno-sanitize=all",
    ];

    pub fn compile(units: &[PathBuf; UNITS], cpp: &Path, out_dir: &Path, opt: &str) {
        let mut settings = Settings::new();
        let (mut cxx, cxx_name) = match settings.get("CXX") {
            Some(found) => found,
            None => ("c++".to_string(), String::new()),
        };
        let mut flags = settings.get("CXXFLAGS");
        let mut ar = settings.get("AR");
        let crossed = cxx_name == "CXX" && builds_for_other_arch(&cxx, &settings.target);
        if crossed {
            println!(
                "cargo::warning=CXX={cxx} builds for another architecture than the host, where the \
                 proc-macro runs; building the engine with c++ (set HOST_CXX to choose)"
            );
            cxx = "c++".to_string();
            // The plain forms go with it: they were meant for the same target.
            if matches!(&flags, Some((_, name)) if name == "CXXFLAGS") {
                flags = None;
            }
            if matches!(&ar, Some((_, name)) if name == "AR") {
                ar = None;
            }
        }
        // The environment's flags, split at whitespace where they are used.
        let env_flags = match &flags {
            Some((value, _)) => value.as_str(),
            None => "",
        };
        let stdlib = match settings.get("CXXSTDLIB") {
            Some((lib, _)) => lib,
            None => default_stdlib().to_string(),
        };
        // Without a named compiler, clang++ goes first, held to the libstdc++
        // that is linked below; if it is missing or fails, c++ builds the
        // engine and reports any error. Both write the same objects.
        let built_by_clang = cxx_name.is_empty()
            && stdlib == "stdc++"
            && match Compiler::new("clang++ -stdlib=libstdc++", units, cpp, opt).try_run(env_flags)
            {
                Ok(output) => output.status.success(),
                Err(_) => false,
            };
        let compiler = Compiler::new(&cxx, units, cpp, opt);
        if !built_by_clang {
            let output = compiler.run(env_flags);
            if !output.status.success() {
                if let Some((_, name)) = &flags {
                    if let Some(flag) = compiler.breaking_flag(env_flags) {
                        fail(&format!(
                            "the flag `{flag}` in {name} breaks the engine's build; remove it"
                        ));
                    }
                }
                compiler.explain_failure(&output);
            }
        }
        // Shown by `cargo build -vv`: which compiler built the engine, and why.
        let why = if !cxx_name.is_empty() && !crossed {
            format!("from {cxx_name}")
        } else {
            let chosen = if crossed {
                "CXX builds for another architecture"
            } else if built_by_clang {
                "no compiler named, clang++ goes first"
            } else if stdlib == "stdc++" {
                "no compiler named, clang++ missing or failing"
            } else {
                "no compiler named"
            };
            format!("{chosen}; set CXX or HOST_CXX to pin one")
        };
        let used = if built_by_clang {
            "clang++ -stdlib=libstdc++"
        } else {
            cxx.as_str()
        };
        println!("engine built by `{used}` ({why})");
        let ar = match &ar {
            Some((ar, _)) => ar.as_str(),
            None => "ar",
        };
        archive(&compiler.objects, out_dir, ar);
        link(&stdlib);
        settings.print_reruns();
    }

    /// Puts the engine's objects into `libquarvel_engine.a` in `out_dir`.
    fn archive(objects: &[PathBuf; UNITS], out_dir: &Path, ar: &str) {
        let archive = out_dir.join("libquarvel_engine.a");
        let _ = std::fs::remove_file(archive.as_path());
        let ar_program = match first_word(ar).0 {
            "" => "ar",
            program => program,
        };
        let mut command = command(ar, "ar");
        command.arg("crs").arg(archive.as_os_str());
        for object in objects {
            command.arg(object.as_os_str());
        }
        match command.status() {
            Ok(status) if status.success() => {}
            Ok(_) => fail(&format!(
                "the archiver `{ar_program}` failed on {}",
                objects[0].display()
            )),
            Err(e) => fail(&format!("cannot run the archiver `{ar_program}`: {e}")),
        }

        println!("cargo::rustc-link-search=native={}", out_dir.display());
    }

    /// Links the engine and the C++ standard library `stdlib`.
    fn link(stdlib: &str) {
        println!("cargo::rustc-link-lib=static=quarvel_engine");
        if !stdlib.is_empty() {
            println!("cargo::rustc-link-lib={stdlib}");
        }
    }

    /// The C++ standard library of the host's system compiler.
    fn default_stdlib() -> &'static str {
        let os = std::env::var("CARGO_CFG_TARGET_OS");
        match os.as_deref() {
            Ok("macos" | "ios" | "freebsd" | "openbsd" | "netbsd") => "c++",
            Ok("android") => "c++_shared",
            _ => "stdc++",
        }
    }

    /// Whether `cxx -dumpmachine` names another architecture than `target`.
    fn builds_for_other_arch(cxx: &str, target: &str) -> bool {
        if first_word(cxx).0.is_empty() {
            return false;
        }
        let Ok(output) = command(cxx, "").arg("-dumpmachine").output() else {
            return false;
        };
        let machine = String::from_utf8_lossy(&output.stdout);
        let theirs = first_part(trim(&machine));
        let same = *arch(theirs) == *arch(first_part(target));
        output.status.success() && !theirs.is_empty() && !same
    }

    /// The command that runs the first of the whitespace-separated `words`,
    /// or `program` when there are none, with the others as its first
    /// arguments. It is never dropped, which spares this script the drop
    /// glue of its environment map (8% of its compile, measured above); the
    /// script ends soon after.
    fn command(words: &str, program: &str) -> ManuallyDrop<Command> {
        let (first, rest) = first_word(words);
        let mut command =
            ManuallyDrop::new(Command::new(if first.is_empty() { program } else { first }));
        add_words(&mut command, rest);
        command
    }

    /// Adds the whitespace-separated words of `text` as arguments.
    fn add_words(command: &mut Command, mut text: &str) {
        loop {
            let (word, rest) = first_word(text);
            if word.is_empty() {
                return;
            }
            command.arg(word);
            text = rest;
        }
    }

    /// The text of `name` before its first `-`: a triple's architecture.
    fn first_part(name: &str) -> &str {
        split_at_byte(name, b'-').0
    }

    /// An architecture name as both Rust triples and compilers spell it.
    fn arch(name: &str) -> &str {
        match name {
            "amd64" => "x86_64",
            "arm64" => "aarch64",
            "i386" | "i486" | "i586" | "i686" => "x86",
            _ if name.starts_with("riscv64") => "riscv64",
            _ if name.starts_with("riscv32") => "riscv32",
            _ if name.starts_with("arm") || name.starts_with("thumb") => "arm",
            _ => name,
        }
    }

    /// One compile of the engine's translation units.
    struct Compiler<'a> {
        /// The program and its own arguments, separated by whitespace.
        cxx: &'a str,
        program: &'a str,
        units: &'a [PathBuf; UNITS],
        cpp: &'a Path,
        opt: &'a str,
        objects: [PathBuf; UNITS],
    }

    impl<'a> Compiler<'a> {
        fn new(
            cxx: &'a str,
            units: &'a [PathBuf; UNITS],
            cpp: &'a Path,
            opt: &'a str,
        ) -> Compiler<'a> {
            let program = first_word(cxx).0;
            if program.is_empty() {
                fail(&format!("CXX is empty; {INSTALL_HINT}"));
            }
            // Beside each unit, in OUT_DIR.
            let objects = [units[0].with_extension("o"), units[1].with_extension("o")];
            Compiler {
                cxx,
                program,
                units,
                cpp,
                opt,
                objects,
            }
        }

        fn command(&self) -> ManuallyDrop<Command> {
            command(self.cxx, self.program)
        }

        fn args(command: &mut Command, args: &[&str]) {
            for arg in args {
                command.arg(*arg);
            }
        }

        /// Compiles with the environment's `flags` (whitespace-separated)
        /// between the default optimization level and the flags the engine
        /// needs, all units at once. The output is the first failed
        /// compile's, or the last one's.
        fn try_run(&self, flags: &str) -> std::io::Result<Output> {
            let first = self.spawn(0, flags)?;
            let second = self.spawn(1, flags);
            let first = first.wait_with_output()?;
            let second = second?.wait_with_output()?;
            Ok(if first.status.success() {
                second
            } else {
                first
            })
        }

        /// Starts the compile of unit `i`.
        fn spawn(&self, i: usize, flags: &str) -> std::io::Result<Child> {
            let mut command = self.command();
            // -pipe lets g++'s assembler run alongside its compiler.
            command.arg(format!("-O{}", self.opt).as_str()).arg("-pipe");
            add_words(&mut command, flags);
            Compiler::args(&mut command, &REQUIRED);
            command
                .arg("-I")
                .arg(self.cpp.as_os_str())
                .arg("-c")
                .arg("-x")
                .arg("c++")
                .arg(self.units[i].as_os_str())
                .arg("-o")
                .arg(self.objects[i].as_os_str())
                .stdin(Stdio::null())
                .stdout(Stdio::piped())
                .stderr(Stdio::piped())
                .spawn()
        }

        /// Like `try_run`, but stops the build if the compiler cannot be run.
        fn run(&self, flags: &str) -> Output {
            match self.try_run(flags) {
                Ok(output) => output,
                Err(e) if e.kind() == ErrorKind::NotFound => fail(&format!(
                    "no C++ compiler `{}` found; {INSTALL_HINT}",
                    self.program
                )),
                Err(e) => fail(&format!(
                    "cannot run the C++ compiler `{}`: {e}",
                    self.program
                )),
            }
        }

        /// The one flag of the environment's that makes a compile fail that
        /// succeeds without them, if there is one.
        fn breaking_flag<'f>(&self, flags: &'f str) -> Option<&'f str> {
            if first_word(flags).0.is_empty() || !self.run("").status.success() {
                return None;
            }
            let mut rest = flags;
            loop {
                let (flag, after) = first_word(rest);
                if flag.is_empty() {
                    return None;
                }
                if !self.run(flag).status.success() {
                    return Some(flag);
                }
                rest = after;
            }
        }

        /// Stops the build on a failed compile: a compiler without C++20 gets
        /// one line that says what to install, any other failure its output.
        fn explain_failure(&self, output: &Output) -> ! {
            let program = self.program;
            if !self.has_cxx20() {
                fail(&format!(
                    "the C++ compiler `{program}` does not support C++20; {INSTALL_HINT}"
                ));
            }
            eprint!("{}", String::from_utf8_lossy(&output.stderr));
            fail(&format!(
                "the C++ compiler `{program}` failed to build the engine"
            ));
        }

        /// Whether the compiler preprocesses a check of `__cplusplus` for
        /// C++20 without an error.
        fn has_cxx20(&self) -> bool {
            let mut command = self.command();
            Compiler::args(
                &mut command,
                &["-std=c++20", "-x", "c++", "-E", "-o", "-", "-"],
            );
            // Not dropped, like the commands: `wait` closes the child's input.
            let mut spawned = ManuallyDrop::new(
                command
                    .stdin(Stdio::piped())
                    .stdout(Stdio::null())
                    .stderr(Stdio::null())
                    .spawn(),
            );
            let Ok(child) = &mut *spawned else {
                return false;
            };
            if let Some(stdin) = &mut child.stdin {
                let check = b"#if __cplusplus < 202002L\n#error no C++20\n#endif\n";
                if stdin.write_all(check).is_err() {
                    return false;
                }
            }
            match child.wait() {
                Ok(status) => status.success(),
                Err(_) => false,
            }
        }
    }
}

#[cfg(windows)]
mod build {
    use super::{fail, INSTALL_HINT, UNITS};
    use std::path::{Path, PathBuf};

    pub fn compile(units: &[PathBuf; UNITS], cpp: &Path, _out_dir: &Path, opt: &str) {
        let windows_gnu = std::env::var("CARGO_CFG_TARGET_ENV").as_deref() == Ok("gnu");
        let mut build = cc::Build::new();
        build
            .cpp(true)
            .std("c++20")
            .include(cpp)
            // The engine is kept free of -Wall -Wextra warnings by its CMake
            // build (-Werror); users' builds need not repeat the check.
            .warnings(false)
            .debug(false)
            .opt_level_str(opt)
            .files(units);
        if build.get_compiler().is_like_msvc() {
            build.flag("/EHsc");
        } else {
            build.flag("-fexceptions");
        }
        if windows_gnu {
            // Linked statically, so the proc-macro needs no libstdc++-6.dll
            // next to the compiler at run time.
            build.cpp_link_stdlib(None);
        }
        if let Err(e) = build.try_compile("quarvel_engine") {
            fail(&format!("{e}; {INSTALL_HINT}"));
        }
        // Shown by `cargo build -vv`.
        println!(
            "engine built by `{}`",
            build.get_compiler().path().display()
        );
        if windows_gnu {
            println!("cargo::rustc-link-lib=static=stdc++");
        }
    }
}
