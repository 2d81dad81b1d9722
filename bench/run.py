"""Measures what quarvel costs its users; see bench/README.md."""

import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import gen

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(REPO, "target", "bench")
USERS = os.path.join(WORK, "users")

YARDSTICK_MANIFEST = """\
[package]
name = "yardstick"
version = "0.0.0"
edition = "2021"
publish = false

[lib]
proc-macro = true

[dependencies]
proc-macro2 = "1"
quote = "1"
syn = { version = "2", features = ["full"] }

[workspace]
"""

YARDSTICK_LIB = """\
#[proc_macro_derive(Yardstick)]
pub fn derive(input: proc_macro::TokenStream) -> proc_macro::TokenStream { let item = syn::parse_macro_input!(input as syn::DeriveInput); let name = &item.ident; quote::quote!(impl #name {}).into() }
"""


# The clean build as `cargo build -p` gives it, and as a user's build gives a
# registry dependency that is a proc-macro or one of its dependencies: not
# incremental and, under cargo's default build-override, without debug info.
BUILD_MODES = [
    ("cargo build -p, dev profile", {}),
    ("as a user's dependency,", {"CARGO_INCREMENTAL": "0", "CARGO_PROFILE_DEV_DEBUG": "0"}),
]


def nightly_cargo():
    """`cargo +nightly`, or stable cargo with unstable flags allowed."""
    probe = subprocess.run(["cargo", "+nightly", "--version"], capture_output=True)
    if probe.returncode == 0:
        return ["cargo", "+nightly"], {}
    return ["cargo"], {"RUSTC_BOOTSTRAP": "1"}


def run(cmd, cwd, env=None, capture=False):
    """Runs `cmd`; returns (wall seconds, cpu seconds of its children, the
    user part of that cpu time, stderr)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(
        cmd,
        cwd=cwd,
        env={**os.environ, **(env or {})},
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE if capture else None,
        text=True,
    )
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"bench: `{' '.join(cmd)}` failed in {cwd}" + (f"\n{done.stderr}" if capture else ""))
    user = after.ru_utime - before.ru_utime
    cpu = user + (after.ru_stime - before.ru_stime)
    return wall, cpu, user, done.stderr if capture else ""


def quarvel_output():
    """quarvel's output for the 500-enum shape, with the name written `E{n}`,
    from the engine's quarvel-expand tool built here."""
    cpp = os.path.join(REPO, "impl", "cpp")
    with open(os.path.join(cpp, "sources.txt")) as f:
        units = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    unit = os.path.join(WORK, "engine.cpp")
    gen.write(unit, "".join(f'#include "{u}"\n' for u in units))
    tool = os.path.join(WORK, "quarvel-expand")
    cxx = os.environ.get("CXX", "c++").split()
    run(cxx + ["-std=c++20", "-O0", "-I", cpp, "-o", tool, os.path.join(cpp, "tools", "quarvel_expand.cpp"), unit],
        REPO)
    sample = os.path.join(WORK, "sample.rs")
    gen.write(sample, gen.PRELUDE + gen.ENUM_DERIVED.format(n=9999))
    out = subprocess.run([tool, sample], capture_output=True, text=True, check=True).stdout
    return out.replace("E9999", "E{n}")


def instruction_counter():
    """How to count the instructions of one command: a shell prefix that writes
    its report to "$BENCH_REPORT", the pattern of the count in the report and
    the tool's name; None when nothing here counts them."""
    if shutil.which("perf") is not None:
        probe = subprocess.run(["perf", "stat", "-x,", "-e", "instructions:u", "--", "true"],
                               capture_output=True, text=True)
        if probe.returncode == 0 and re.search(r"^\d+,[^,]*,instructions", probe.stderr, re.M):
            return ('perf stat -x, -e instructions:u -o "$BENCH_REPORT" --',
                    r"^(\d+),[^,]*,instructions", "perf stat")
    if shutil.which("valgrind") is not None:
        return ('valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null'
                ' --log-file="$BENCH_REPORT"', r"I\s+refs:\s+([\d,]+)", "cachegrind")
    return None


def touch(crate):
    path = os.path.join(USERS, crate, "src", "lib.rs")
    os.utime(path, None)


def macro_expand(stderr):
    found = re.findall(r"time:\s+([0-9.]+);.*\smacro_expand_crate$", stderr, re.M)
    if not found:
        sys.exit("bench: no macro_expand_crate line in -Ztime-passes output:\n" + stderr)
    return float(found[-1])


class Bench:
    def __init__(self, runs, scale_sizes):
        self.runs = runs
        self.scale_sizes = scale_sizes
        self.nightly, self.nightly_env = nightly_cargo()

    def setup(self):
        os.makedirs(WORK, exist_ok=True)
        self.crates = gen.generate(USERS, REPO, self.scale_sizes, quarvel_output())
        print(f"bench: user crates in {os.path.relpath(USERS, REPO)}, {self.runs} runs each")
        sys.stdout.flush()

    def passes(self, crate, profile="dev"):
        """`macro_expand_crate` seconds of one rebuild of `crate` (nightly)."""
        touch(crate)
        cmd = self.nightly + ["rustc", "-q", "-p", crate, "--profile", profile,
                              "--target-dir", "target-nightly", "--", "-Ztime-passes"]
        *_, err = run(cmd, USERS, self.nightly_env, capture=True)
        return macro_expand(err)

    def rebuild(self, crate):
        touch(crate)
        wall, *_ = run(["cargo", "build", "-q", "-p", crate], USERS)
        return wall

    def warm(self, crates, profile="dev"):
        for crate in crates:
            run(["cargo", "build", "-q", "-p", crate], USERS)
            self.passes(crate, profile)

    def side_by_side(self):
        crates = ["enums500_hand", "enums500_quarvel", "enums500_reference", "enums500_same"]
        self.warm(crates)
        walls = {c: [] for c in crates}
        expand = {c: [] for c in crates}
        for i in range(self.runs):
            # Rotate the order so that no crate always follows the same one.
            for crate in crates[i % 4:] + crates[:i % 4]:
                walls[crate].append(self.rebuild(crate))
                expand[crate].append(self.passes(crate))
        wall = {c: statistics.median(v) for c, v in walls.items()}
        exp = {c: statistics.median(v) for c, v in expand.items()}
        h, q, r, s = crates
        print("\n## 500 enums, 5 variants each (medians; ratios of medians)")
        print("reference: the same impls as hand parsed from one string; same-output: quarvel's output parsed from one string")
        print(f"{'':28} {'hand':>7} {'quarvel':>7} {'refer.':>7} {'same-o.':>7}"
              f"  q/hand  q/ref ref/hand q/same same/hand")
        for label, m in (("incremental rebuild, wall s", wall), ("macro_expand_crate s", exp)):
            print(f"{label:28} {m[h]:7.3f} {m[q]:7.3f} {m[r]:7.3f} {m[s]:7.3f}"
                  f"  {m[q] / m[h]:5.2f}x {m[q] / m[r]:5.2f}x {m[r] / m[h]:6.2f}x"
                  f" {m[q] / m[s]:5.2f}x {m[s] / m[h]:6.2f}x")
        for c in crates:
            print(f"  {c}: wall {' '.join(f'{x:.3f}' for x in walls[c])};"
                  f" expand {' '.join(f'{x:.3f}' for x in expand[c])}")

    def wrapped(self, crates, name, measure, cargo, env=None):
        """Runs `cargo <cargo> -p <crate>` for each crate, `self.runs` times
        after one run that builds the dependencies, with the rustc of that
        crate run under the shell command `measure`, which writes to
        "$BENCH_REPORT"; returns what it wrote, per crate and run."""
        wrapper = os.path.join(WORK, f"rustc-{name}.sh")
        report = os.path.join(WORK, f"rustc-{name}.txt")
        gen.write(wrapper, "#!/bin/sh\n"
                  "# Measures the compilation of the measured crate.\n"
                  'case " $* " in *" --crate-name $BENCH_CRATE "*)\n'
                  f'  exec {measure} "$@" ;;\nesac\nexec "$@"\n')
        os.chmod(wrapper, 0o755)
        reports = {c: [] for c in crates}
        for i in range(self.runs + 1):
            for crate in crates:
                if os.path.exists(report):
                    os.remove(report)
                touch(crate)
                run_env = {**(env or {}), "RUSTC_WRAPPER": wrapper, "BENCH_CRATE": crate, "BENCH_REPORT": report}
                run(["cargo"] + cargo + ["-q", "-p", crate, "--target-dir", f"target-{name}"], USERS, run_env)
                if i == 0:
                    continue  # the first run builds the dependencies
                with open(report) as f:
                    reports[crate].append(f.read())
        return reports

    def memory(self):
        crates = ["enums500_hand", "enums500_quarvel", "enums500_same"]
        reports = self.wrapped(crates, "mem", '/usr/bin/time -f %M -o "$BENCH_REPORT"', ["build"])
        h, q, s = (statistics.median(int(r.split()[-1]) / 1024 for r in reports[c]) for c in crates)
        print("\n## rustc peak memory, incremental rebuild of the 500-enum crate (median MB)")
        print(f"hand {h:.1f}  quarvel {q:.1f}  same-output {s:.1f}"
              f"  quarvel/hand {q / h:.3f}x  same-output/hand {s / h:.3f}x  quarvel/same-output {q / s:.3f}x")

    def instructions(self):
        """Instructions rustc retires checking each 500-enum crate from
        scratch: a figure that load on the machine does not move. Counted by
        `perf stat` where the machine has the counter, else by cachegrind
        without its cache simulation (slower, and repeatable to about 0.1%)."""
        crates = ["enums500_hand", "enums500_quarvel", "enums500_reference", "enums500_same"]
        counter = instruction_counter()
        if counter is None:
            print("\n## instructions: skipped, neither `perf stat` nor valgrind counts instructions here")
            return
        measure, pattern, tool = counter
        reports = self.wrapped(crates, "instr", measure, ["check"], {"CARGO_INCREMENTAL": "0"})
        counts = {}
        for crate in crates:
            found = [re.search(pattern, r, re.M) for r in reports[crate]]
            if not all(found):
                print(f"\n## instructions: skipped, {tool} counts no instructions here")
                return
            counts[crate] = statistics.median(int(m.group(1).replace(",", "")) for m in found) / 1e9
        h, q, r, s = (counts[c] for c in crates)
        print(f"\n## instructions, check of the 500-enum crate from scratch, not incremental (median, G; {tool})")
        print(f"hand {h:.3f}  quarvel {q:.3f}  reference {r:.3f}  same-output {s:.3f}"
              f"  q/hand {q / h:.3f}x  q/ref {q / r:.3f}x  q/same {q / s:.3f}x  same/ref {s / r:.3f}x")

    def scale(self):
        shapes = [("variants", "one enum of N variants"), ("enums", "N enums of 5 variants"),
                  ("fields", "one struct of N fields, all in the format")]
        names = [f"{s}{n}_{style}" for s, _ in shapes for n in self.scale_sizes
                 for style in ("hand", "quarvel")]
        self.warm(names, "check")
        times = {c: [] for c in names}
        for _ in range(self.runs):
            for crate in names:
                times[crate].append(self.passes(crate, "check"))
        med = {c: statistics.median(v) for c, v in times.items()}
        small, big = self.scale_sizes
        print(f"\n## scale: macro_expand_crate s (median, check profile), N = {small} and {big}")
        print(f"{'':44} {'hand':>8} {'quarvel':>8} {'hand':>8} {'quarvel':>8}  quarvel {big // small}x-N ratio")
        for shape, what in shapes:
            hs, qs = med[f"{shape}{small}_hand"], med[f"{shape}{small}_quarvel"]
            hb, qb = med[f"{shape}{big}_hand"], med[f"{shape}{big}_quarvel"]
            print(f"{what:44} {hs:8.3f} {qs:8.3f} {hb:8.3f} {qb:8.3f}  {qb / qs:6.2f}x")

    def clean_build(self):
        # The yardstick lives outside the repository, so that nothing of it
        # can become part of the project.
        yard = tempfile.mkdtemp(prefix="quarvel-yardstick-")
        try:
            gen.write(os.path.join(yard, "Cargo.toml"), YARDSTICK_MANIFEST)
            gen.write(os.path.join(yard, "src", "lib.rs"), YARDSTICK_LIB)
            run(["cargo", "fetch", "-q"], yard)
            run(["cargo", "fetch", "-q"], REPO)
            impl_target = os.path.join(WORK, "clean-impl")
            yard_target = os.path.join(yard, "target")
            jobs = [
                ("quarvel-impl", impl_target,
                 ["cargo", "build", "-q", "--offline", "-p", "quarvel-impl", "--target-dir", impl_target], REPO),
                ("yardstick", yard_target,
                 ["cargo", "build", "-q", "--offline", "--target-dir", yard_target], yard),
            ]
            results = {(mode, name): [] for mode, _ in BUILD_MODES for name, *_ in jobs}
            for i in range(self.runs):
                for mode, env in BUILD_MODES:
                    for name, target, cmd, cwd in jobs[i % 2:] + jobs[:i % 2]:
                        shutil.rmtree(target, ignore_errors=True)
                        wall, cpu, user, _ = run(cmd, cwd, env)
                        results[(mode, name)].append((wall, cpu, user))
            with open(os.path.join(yard, "Cargo.lock")) as f:
                syn = re.search(r'name = "syn"\nversion = "([^"]+)"', f.read()).group(1)
        finally:
            shutil.rmtree(yard, ignore_errors=True)
        med = {k: tuple(statistics.median(r[i] for r in v) for i in range(3)) for k, v in results.items()}
        print(f"\n## clean build, registry fetched (median s; yardstick: syn {syn} full + quote + proc-macro2)")
        for mode, env in BUILD_MODES:
            (qw, qc, qu), (yw, yc, yu) = med[(mode, "quarvel-impl")], med[(mode, "yardstick")]
            print(f"{mode}{' ' + ' '.join(f'{k}={v}' for k, v in env.items()) if env else ''}")
            print(f"{'':14} {'quarvel-impl':>12} {'yardstick':>10}  ratio")
            print(f"{'CPU':14} {qc:12.2f} {yc:10.2f}  {qc / yc:5.2f}x")
            print(f"{'  of it user':14} {qu:12.2f} {yu:10.2f}  {qu / yu:5.2f}x")
            print(f"{'wall':14} {qw:12.2f} {yw:10.2f}  {qw / yw:5.2f}x")
            for name in ("quarvel-impl", "yardstick"):
                runs = results[(mode, name)]
                print(f"  {name}: " + " ".join(f"{w:.2f}/{c:.2f}/{u:.2f}" for w, c, u in runs) + " (wall/CPU/user)")


SECTIONS = ["rebuild", "memory", "instructions", "scale", "build"]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quick", action="store_true",
                        help="3 runs and scale sizes 100 and 1000 instead of 5 runs and 1000 and 10000")
    parser.add_argument("--runs", type=int, help="runs per measurement")
    parser.add_argument("sections", nargs="*", help=f"any of {', '.join(SECTIONS)} (default: all)")
    args = parser.parse_args()
    for section in args.sections:
        if section not in SECTIONS:
            parser.error(f"unknown section {section!r}")
    runs = args.runs or (3 if args.quick else 5)
    bench = Bench(runs, (100, 1000) if args.quick else (1000, 10000))
    bench.setup()
    todo = args.sections or SECTIONS
    for section in SECTIONS:
        if section in todo:
            {"rebuild": bench.side_by_side, "memory": bench.memory, "instructions": bench.instructions,
             "scale": bench.scale, "build": bench.clean_build}[section]()
            sys.stdout.flush()


if __name__ == "__main__":
    main()
