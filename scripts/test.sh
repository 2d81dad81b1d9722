#!/usr/bin/env bash
# Installs what the tests need on a fresh Debian machine with Rust, g++, CMake
# and GoogleTest, then runs every test layer:
#   1. the engine's C++ unit tests (g++), under ctest, unoptimized and in a
#      Release build, whose optimizer finds warnings the other builds miss;
#   2. the same suite built with clang under AddressSanitizer and UBSan, and a
#      short fixed-seed run of the libFuzzer target over its seed corpus;
#   3. the engine's build by impl/build.rs under C++ compilers and flags that
#      users' environments hold (scripts/build-env.sh);
#   4. the Rust tests, doc tests and compile-fail cases on the stable compiler;
#      then the derive as an IDE runs it: expansions through the toolchain's
#      rust-analyzer proc-macro server, against rustc's (scripts/ide_test.py);
#   5. the Rust tests again with the unstable request API enabled (backtrace
#      provision), on the stable compiler with RUSTC_BOOTSTRAP=1 for that run
#      only and in a target directory of its own;
#   6. rustfmt's and clang-format's checks and clippy with warnings denied.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$(pwd)
build=${QUARVEL_BUILD_DIR:-$root/target/cpp}
jobs=$(nproc 2>/dev/null || echo 2)

apt_install() {
    echo "==> installing $*"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "$@" >/dev/null
}

install_packages() {
    local missing=()
    command -v cmake >/dev/null || missing+=(cmake)
    command -v ninja >/dev/null || missing+=(ninja-build)
    command -v clang++ >/dev/null || missing+=(clang)
    command -v clang-format >/dev/null || missing+=(clang-format)
    [ -e /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    [ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"
    # The sanitizer and libFuzzer runtimes come in the package of the clang
    # version that is installed.
    local major runtime
    major=$(clang++ -dumpversion | cut -d. -f1)
    runtime=libclang-rt-$major-dev
    dpkg -s "$runtime" >/dev/null 2>&1 || apt_install "$runtime"
}

step() { echo; echo "==> $*"; }

install_packages

step "C++ unit tests (g++, engine as one translation unit, holding both of the cargo build's)"
cmake -S impl -B "$build/gcc" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ -DQUARVEL_UNITY=ON >/dev/null
cmake --build "$build/gcc" -j "$jobs"
ctest --test-dir "$build/gcc" --output-on-failure -j "$jobs"

step "C++ unit tests (g++ Release, warnings of the optimizer are errors too)"
cmake -S impl -B "$build/gcc-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DQUARVEL_UNITY=ON >/dev/null
cmake --build "$build/gcc-release" -j "$jobs"
ctest --test-dir "$build/gcc-release" --output-on-failure -j "$jobs"

step "C++ unit tests (clang, AddressSanitizer + UBSan)"
cmake -S impl -B "$build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DQUARVEL_SANITIZE=ON -DQUARVEL_FUZZ=ON >/dev/null
cmake --build "$build/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$build/asan" --output-on-failure -j "$jobs"

step "fuzz smoke run of the whole engine (fixed seed, sanitizers on)"
fuzz_corpus=$(mktemp -d)
cp impl/cpp/fuzz/corpus/* "$fuzz_corpus"/
"$build/asan/fuzz_derive" -seed=1 -runs=50000 -max_len=512 "$fuzz_corpus" 2>&1 | tail -n 1
rm -rf "$fuzz_corpus"

step "engine build under users' C++ environments (CXXFLAGS, a cross CXX, HOST_CXX, no compiler)"
bash scripts/build-env.sh

step "Rust tests (stable)"
cargo test --workspace

step "IDE: expansions through the toolchain's rust-analyzer proc-macro server, against rustc's"
python3 scripts/ide_test.py

step "Rust tests of the request API (RUSTC_BOOTSTRAP=1 for this run only)"
RUSTC_BOOTSTRAP=1 cargo test --workspace --target-dir target/request

step "rustfmt, clang-format and clippy"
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
