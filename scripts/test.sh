#!/usr/bin/env bash
# Runs every test layer on a Debian or Ubuntu machine with Rust (stable, with
# rustfmt and clippy), installing through apt-get (as root, or with sudo) the
# tools that are missing: g++, CMake, Ninja, GoogleTest, clang with its
# sanitizer and libFuzzer runtime, clang-format, Python 3. The layers, in the
# order they run; the first that fails ends the run, and the script says which:
#   1. the engine's C++ unit tests (g++), under ctest, unoptimized and in a
#      Release build, whose optimizer finds warnings the other builds miss;
#   2. the same suite built with clang under AddressSanitizer and UBSan, and a
#      short fixed-seed run of the libFuzzer target over its seed corpus;
#   3. the engine's build by impl/build.rs under C++ compilers and flags that
#      users' environments hold (scripts/build-env.sh);
#   4. the Rust tests, doc tests and compile-fail cases on the stable compiler;
#      then the derive as an IDE runs it: expansions through the toolchain's
#      rust-analyzer proc-macro server, against rustc's (scripts/ide_test.py,
#      Python 3);
#   5. the Rust tests again with the unstable request API enabled (backtrace
#      provision), on the stable compiler with RUSTC_BOOTSTRAP=1 for that run
#      only and in a target directory of its own;
#   6. a downstream crate with backtrace fields and no feature gate (downstream/)
#      built and documented on a nightly toolchain, as docs.rs does, and its
#      backtraces read through the request API; without a nightly toolchain,
#      the same on the stable compiler with RUSTC_BOOTSTRAP=1;
#   7. rustfmt's and clang-format's checks and clippy with warnings denied.
#
# Environment:
#   QUARVEL_NO_INSTALL=1  installs nothing: says what is missing and which
#                         layers fail or skip for it
#   QUARVEL_JOBS=N        parallel jobs (default: the number of cores): of
#                         CMake's builds and ctest, of cargo (CARGO_BUILD_JOBS)
#                         and of the Rust tests (RUST_TEST_THREADS), and
#                         layer 3 builds N/2 cases at a time (at least one).
#                         Each build of the engine by impl/build.rs compiles
#                         its two halves side by side, outside cargo's count
#   QUARVEL_BUILD_DIR     where the CMake builds go (default: target/cpp)
set -euo pipefail
cd "$(dirname "$0")/.."

root=$(pwd)
build=${QUARVEL_BUILD_DIR:-$root/target/cpp}
jobs=${QUARVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
case $jobs in
'' | *[!0-9]* | 0)
    echo "test.sh: QUARVEL_JOBS must be a positive whole number, not '$jobs'" >&2
    exit 2
    ;;
esac
# Cargo's builds and the Rust test threads, here and in the scripts this one
# runs, too.
export CARGO_BUILD_JOBS=$jobs RUST_TEST_THREADS=$jobs

apt_install() {
    echo "==> installing with apt-get, without recommended packages: $*"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || {
            echo "test.sh: installing needs root or sudo; run as root, or QUARVEL_NO_INSTALL=1 to install nothing" >&2
            exit 1
        }
        sudo=(sudo)
    fi
    local log
    log=$(mktemp)
    if ! { "${sudo[@]}" apt-get update -q &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends "$@"; } >"$log" 2>&1; then
        cat "$log"
        rm -f "$log"
        echo "test.sh: apt-get failed (QUARVEL_NO_INSTALL=1 installs nothing)" >&2
        exit 1
    fi
    # apt's own summary: the packages it adds, their count and size.
    sed -n -e '/^The following NEW packages/,/newly installed/p' -e '/^After this operation/p' "$log"
    rm -f "$log"
}

# What is missing: one "package|what fails or is skipped without it" line
# each. The sanitizer and libFuzzer runtimes come in the package of the clang
# version that is installed.
missing_packages() {
    command -v g++ >/dev/null || echo "g++|layer 1 fails, and layer 3 without a c++"
    command -v cmake >/dev/null || echo "cmake|layers 1 and 2 fail"
    command -v ninja >/dev/null || echo "ninja-build|layers 1 and 2 fail"
    [ -e /usr/include/gtest/gtest.h ] ||
        echo "libgtest-dev|layers 1 and 2 skip the C++ unit tests, running only the command-line checks"
    if command -v clang++ >/dev/null; then
        local major
        major=$(clang++ -dumpversion | cut -d. -f1)
        dpkg -s "libclang-rt-$major-dev" >/dev/null 2>&1 ||
            echo "libclang-rt-$major-dev|layer 2 fails (no sanitizer or libFuzzer runtime)"
    else
        echo "clang|layer 2 fails, and layer 3 in its clang++ case"
    fi
    command -v clang-format >/dev/null || echo "clang-format|layer 7 fails at the C++ layout check"
    command -v python3 >/dev/null || echo "python3|layer 4 fails at the IDE check (scripts/ide_test.py)"
}

install_packages() {
    local lines=() line packages=()
    mapfile -t lines < <(missing_packages)
    if [ "${QUARVEL_NO_INSTALL:-}" = 1 ]; then
        if [ ${#lines[@]} -gt 0 ]; then
            echo "==> QUARVEL_NO_INSTALL=1: installing nothing; missing:"
            for line in "${lines[@]}"; do echo "    ${line%%|*}: ${line#*|}"; done
        fi
    else
        for line in "${lines[@]}"; do packages+=("${line%%|*}"); done
        [ ${#packages[@]} -eq 0 ] || apt_install "${packages[@]}"
        # The runtime's name follows the clang that was just installed.
        mapfile -t lines < <(missing_packages)
        packages=()
        for line in "${lines[@]}"; do packages+=("${line%%|*}"); done
        [ ${#packages[@]} -eq 0 ] || apt_install "${packages[@]}"
    fi
    cargo fmt --version >/dev/null 2>&1 || echo "==> rustfmt is missing (rustup component add rustfmt): layer 7 fails"
    cargo clippy --version >/dev/null 2>&1 || echo "==> clippy is missing (rustup component add clippy): layer 7 fails"
}

# `step N what` starts a step of layer N; the run ends at the first failure,
# which names the layer.
layer=0
step() {
    layer=$1
    shift
    echo
    echo "==> layer $layer: $*"
}
trap 'status=$?; [ "$status" -eq 0 ] || [ "$layer" -eq 0 ] || echo "test.sh: layer $layer failed (exit status $status); the layers after it did not run" >&2' EXIT

install_packages

step 1 "C++ unit tests (g++, engine as one translation unit, holding both of the cargo build's)"
cmake -S impl -B "$build/gcc" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DQUARVEL_UNITY=ON >/dev/null
cmake --build "$build/gcc" -j "$jobs"
ctest --test-dir "$build/gcc" --output-on-failure -j "$jobs"

step 1 "C++ unit tests (g++ Release, warnings of the optimizer are errors too)"
cmake -S impl -B "$build/gcc-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DQUARVEL_UNITY=ON >/dev/null
cmake --build "$build/gcc-release" -j "$jobs"
ctest --test-dir "$build/gcc-release" --output-on-failure -j "$jobs"

step 2 "C++ unit tests (clang, AddressSanitizer + UBSan)"
cmake -S impl -B "$build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DQUARVEL_SANITIZE=ON -DQUARVEL_FUZZ=ON >/dev/null
cmake --build "$build/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$build/asan" --output-on-failure -j "$jobs"

step 2 "fuzz smoke run of the whole engine (fixed seed, sanitizers on)"
fuzz_corpus=$(mktemp -d)
cp impl/cpp/fuzz/corpus/* "$fuzz_corpus"/
"$build/asan/fuzz_derive" -seed=1 -runs=50000 -max_len=512 "$fuzz_corpus" 2>&1 | tail -n 1
rm -rf "$fuzz_corpus"

step 3 "engine build under users' C++ environments (CXXFLAGS, a cross CXX, HOST_CXX, no compiler)"
bash scripts/build-env.sh

step 4 "Rust tests (stable)"
cargo test --workspace

step 4 "IDE: expansions through the toolchain's rust-analyzer proc-macro server, against rustc's"
python3 scripts/ide_test.py

step 5 "Rust tests of the request API (RUSTC_BOOTSTRAP=1 for this run only)"
RUSTC_BOOTSTRAP=1 cargo test --workspace --target-dir target/request

if rustup toolchain list 2>/dev/null | grep -q '^nightly'; then
    step 6 "a downstream crate with backtrace fields on nightly: build, doc, request_ref"
    downstream=(cargo +nightly)
    downstream_dir=target/nightly
else
    step 6 "a downstream crate with backtrace fields (no nightly toolchain: stable with RUSTC_BOOTSTRAP=1)"
    downstream=(env RUSTC_BOOTSTRAP=1 cargo)
    downstream_dir=target/request
fi
"${downstream[@]}" build -p quarvel-downstream -p quarvel-strict --target-dir "$downstream_dir"
"${downstream[@]}" doc -p quarvel-downstream --no-deps --target-dir "$downstream_dir"
"${downstream[@]}" test -p quarvel-downstream --features request --target-dir "$downstream_dir"

step 7 "rustfmt, clang-format and clippy"
cargo fmt --all -- --check
# Layouts differ between clang-format releases; the tree is kept with 14.
format_major=$(clang-format --version | sed -E 's/.*version ([0-9]+).*/\1/')
if [ "$format_major" = 14 ]; then
    git ls-files 'impl/cpp/*.cpp' 'impl/cpp/*.hpp' | xargs clang-format --dry-run --Werror
else
    echo "clang-format $format_major is not 14, the release the C++ layout is kept with: layout not checked"
fi
cargo clippy --workspace --all-targets -- -D warnings

echo
echo "all test layers passed"
