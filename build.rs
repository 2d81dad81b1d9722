//! Detects whether the compiler accepts the unstable generic member access
//! API (`core::error::Request`, `Error::provide`) and lets a macro of this
//! crate write a `provide` method into a crate that does not enable it; if
//! so, enables the `quarvel_request` cfg.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Stdio};

/// The runtime's side: the request API and a macro allowed to use it, as the
/// runtime's `provide!` is.
const PROBE: &str = r#"
#![feature(error_generic_member_access, allow_internal_unstable)]
#![allow(internal_features)]
#![no_std]

use core::error::{Error, Request};

pub fn offer<'a, T: 'static>(request: &mut Request<'a>, value: &'a T) {
    request.provide_ref::<T>(value);
}

pub fn forward<'a>(error: &'a (dyn Error + 'static), request: &mut Request<'a>) {
    error.provide(request);
}

#[macro_export]
#[allow_internal_unstable(error_generic_member_access)]
macro_rules! provide {
    ($self:tt $request:ident { $($body:tt)* }) => {
        fn provide<'a>(&'a $self, $request: &mut ::core::error::Request<'a>) {
            $($body)*
        }
    };
}
"#;

/// A crate that derives: no feature of its own, the method through the macro.
const PROBE_USER: &str = r#"
#![no_std]

use core::fmt;

#[derive(Debug)]
pub struct Probe;

impl fmt::Display for Probe {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("probe")
    }
}

impl core::error::Error for Probe {
    quarvel_probe::provide! { self request {
        quarvel_probe::offer::<Probe>(request, self);
    } }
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
    let probe_dir = out_dir.join("probe");
    let mut runtime = OsString::from("quarvel_probe=");
    runtime.push(probe_dir.join("libquarvel_probe.rmeta"));
    let ok = fs::create_dir_all(&probe_dir).is_ok()
        && compiles(&probe_dir, "quarvel_probe", PROBE, &[])
        && compiles(
            &probe_dir,
            "quarvel_probe_user",
            PROBE_USER,
            &[OsString::from("--extern"), runtime],
        );
    remove_outputs(&probe_dir);
    ok
}

/// Whether `source` compiles as the library `name` (its metadata only) into
/// `dir`.
fn compiles(dir: &Path, name: &str, source: &str, extra: &[OsString]) -> bool {
    let file = dir.join(format!("{name}.rs"));
    if fs::write(&file, source).is_err() {
        return false;
    }
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
    let mut cmd = Command::new(rustc);
    cmd.args(["--edition=2021", "--crate-type=lib"])
        .arg(format!("--crate-name={name}"))
        .args(["--emit=metadata", "--cap-lints=allow"])
        .arg("--out-dir")
        .arg(dir)
        .args(extra)
        .arg(&file)
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(Stdio::null());
    if let Some(target) = env::var_os("TARGET") {
        cmd.arg("--target").arg(target);
    }
    add_rustflags(&mut cmd);
    cmd.status().is_ok_and(|status| status.success())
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
