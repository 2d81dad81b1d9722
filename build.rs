//! Detects whether the compiler accepts the unstable generic member access
//! API (`core::error::Request`, `Error::provide`) and, if so, enables the
//! `quarvel_request` cfg.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

const PROBE: &str = r#"
#![feature(error_generic_member_access)]
#![no_std]

use core::error::{Error, Request};
use core::fmt;

#[derive(Debug)]
pub struct Probe;

impl fmt::Display for Probe {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("probe")
    }
}

impl Error for Probe {
    fn provide<'a>(&'a self, request: &mut Request<'a>) {
        request.provide_ref::<Probe>(self);
    }
}

pub fn forward<'a>(error: &'a (dyn Error + 'static), request: &mut Request<'a>) {
    error.provide(request);
}
"#;

fn main() {
    println!("cargo::rerun-if-changed=build.rs");
    println!("cargo::rerun-if-env-changed=RUSTC_BOOTSTRAP");
    println!("cargo::rustc-check-cfg=cfg(quarvel_request)");

    if probe_compiles() {
        println!("cargo::rustc-cfg=quarvel_request");
    }
}

fn probe_compiles() -> bool {
    let Some(out_dir) = env::var_os("OUT_DIR").map(PathBuf::from) else {
        return false;
    };
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
    let probe_dir = out_dir.join("probe");
    let source = probe_dir.join("probe.rs");
    if fs::create_dir_all(&probe_dir).is_err() || fs::write(&source, PROBE).is_err() {
        return false;
    }

    let mut cmd = Command::new(rustc);
    cmd.args([
        "--edition=2021",
        "--crate-name=quarvel_probe",
        "--crate-type=lib",
    ])
    .args(["--emit=metadata", "--cap-lints=allow"])
    .arg("--out-dir")
    .arg(&probe_dir)
    .arg(&source)
    .stdin(Stdio::null())
    .stdout(Stdio::null())
    .stderr(Stdio::null());
    if let Some(target) = env::var_os("TARGET") {
        cmd.arg("--target").arg(target);
    }
    add_rustflags(&mut cmd);

    let ok = cmd.status().is_ok_and(|status| status.success());
    remove_outputs(&probe_dir);
    ok
}

/// Passes on the flags cargo gives to rustc for this crate, so the probe sees
/// the same `-Z` options and sysroot.
fn add_rustflags(cmd: &mut Command) {
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        cmd.args(flags.split('\x1f').filter(|flag| !flag.is_empty()));
    }
}

fn remove_outputs(dir: &Path) {
    let _ = fs::remove_dir_all(dir);
}
