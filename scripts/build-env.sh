#!/usr/bin/env bash
# Builds quarvel-impl's engine under C++ settings a user's environment may
# hold, each case in a target directory of its own and all at once:
#   flags     CXXFLAGS that would break the engine if they won over its own;
#   cross     a plain CXX, CXXFLAGS and AR for another architecture, which the
#             host build of the proc-macro must not use;
#   host      HOST_CXX and HOST_CXXFLAGS, which win over the plain ones;
#   breaking  a flag the engine cannot override, named in one line;
#   missing   no compiler, which says what to install;
#   clang     no compiler named: clang++ builds the engine;
#   fallback  no compiler named and a clang++ that fails: c++ builds it.
# The build script's output names the compiler that built the engine. With
# CARGO_BUILD_JOBS=N (test.sh sets it from QUARVEL_JOBS) N/2 cases build at
# a time, at least one, each with two jobs: the build script compiles the
# engine's two halves side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-target/build-env}
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT

cat >"$tools/cross-c++" <<'EOF'
#!/bin/sh
[ "$1" = -dumpmachine ] && { echo aarch64-linux-gnu; exit 0; }
echo "the cross compiler was used for the host build" >&2
exit 1
EOF
cat >"$tools/host-c++" <<EOF
#!/bin/sh
echo "\$*" >>"$tools/host.log"
exec c++ "\$@"
EOF
mkdir "$tools/clang" "$tools/broken"
cat >"$tools/clang/clang++" <<EOF
#!/bin/sh
echo "\$*" >>"$tools/clang.log"
exec $(command -v clang++) "\$@"
EOF
cat >"$tools/broken/clang++" <<EOF
#!/bin/sh
echo "\$*" >>"$tools/broken.log"
exit 1
EOF
chmod +x "$tools/cross-c++" "$tools/host-c++" "$tools/clang/clang++" "$tools/broken/clang++"

jobs=${CARGO_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
slots=$((jobs / 2))
[ "$slots" -ge 1 ] || slots=1
running=0

# Starts a case in the background, once fewer than `slots` run; its exit
# status goes to $tools/<case>.status.
check() {
    local case=$1
    shift
    if [ "$running" -ge "$slots" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    running=$((running + 1))
    # From scratch: cargo would not rerun the engine's build for a changed
    # PATH, and the wrappers' logs must show this run.
    rm -rf "${target:?}/$case"
    {
        local rc=0
        env CARGO_BUILD_JOBS=2 "$@" cargo check -p quarvel-impl --target-dir "$target/$case" \
            >"$tools/$case.out" 2>&1 || rc=$?
        echo "$rc" >"$tools/$case.status"
    } &
}

check flags CXXFLAGS="-std=c++17 -fno-exceptions -fno-rtti -x c"
check cross CXX="$tools/cross-c++" CXXFLAGS=-mcpu=cortex-a72 AR=false
check host HOST_CXX="$tools/host-c++" HOST_CXXFLAGS=-DQUARVEL_HOST_FLAG CXX=false CXXFLAGS=-bad
check breaking CXXFLAGS="-O1 -nostdinc++"
check missing HOST_CXX=quarvel-no-such-compiler
check clang PATH="$tools/clang:$PATH"
check fallback PATH="$tools/broken:$PATH"
wait

failed=0
expect() {
    local case=$1 status=$2 pattern=$3
    local rc
    rc=$(cat "$tools/$case.status")
    if { [ "$status" = ok ] && [ "$rc" -ne 0 ]; } || { [ "$status" = fails ] && [ "$rc" -eq 0 ]; } ||
        { [ -n "$pattern" ] && ! grep -q -e "$pattern" "$tools/$case.out"; }; then
        echo "build-env: case $case: expected the build to be $status with output matching '$pattern'; got:"
        cat "$tools/$case.out"
        failed=1
    fi
}
expect flags ok ''
expect cross ok 'builds for another architecture than the host'
# A wrapper compiler of the case left a line matching `pattern` in its log.
logged() {
    local case=$1 log=$2 pattern=$3 what=$4
    grep -q -e "$pattern" "$tools/$log" 2>/dev/null || {
        echo "build-env: case $case: $what"
        failed=1
    }
}
expect host ok ''
logged host host.log -DQUARVEL_HOST_FLAG 'HOST_CXX was not run with HOST_CXXFLAGS'
expect breaking fails 'the flag `-nostdinc++` in CXXFLAGS breaks the engine'
expect missing fails 'no C++ compiler `quarvel-no-such-compiler` found; install a C++20 compiler'
# Cargo shows a failed build script's whole output above its error: the
# script prints its `rerun-if` lines only once the engine is built, so that
# the error is the first line under cargo's own.
if grep -q 'cargo::' "$tools/missing.out"; then
    echo "build-env: case missing: the build script's directives come before its error:"
    cat "$tools/missing.out"
    failed=1
fi
expect clang ok ''
logged clang clang.log quarvel_engine 'clang++ did not build the engine'
expect fallback ok ''
logged fallback broken.log quarvel_engine 'clang++ was not tried first'
# The build script's output (what `cargo build -vv` shows) names the compiler.
named() {
    local case=$1 text=$2
    grep -q -F -e "$text" "$target/$case"/debug/build/quarvel-impl-*/output 2>/dev/null || {
        echo "build-env: case $case: the build script's output does not say: $text"
        failed=1
    }
}
named host 'host-c++` (from HOST_CXX)'
named cross 'engine built by `c++` (CXX builds for another architecture;'
named clang 'engine built by `clang++ -stdlib=libstdc++` (no compiler named, clang++ goes first;'
named fallback 'engine built by `c++` (no compiler named, clang++ missing or failing;'
[ "$failed" -eq 0 ] && echo "build-env: 7 environments behave"
exit "$failed"
