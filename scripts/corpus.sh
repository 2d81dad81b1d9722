#!/usr/bin/env bash
# Runs the engine's parser over every `struct`, `enum` and `union` item of a
# pinned corpus of published crates and compares each item's shape with
# syn's (name, generic parameters with bounds and defaults, where predicates,
# fields with name, visibility, type and attribute paths, variants with
# discriminants). Items inside macro bodies are not items to syn and are
# skipped with them.
#
#   bash scripts/corpus.sh CORPUS_DIR [--sanitize] [-v]
#
# CORPUS_DIR holds the corpus manifest (Cargo.toml, Cargo.lock); its crates
# are vendored into a scratch copy with `cargo vendor --locked` (network,
# about 220 MB), or reused from QUARVEL_CORPUS_VENDOR if that names an
# existing vendor directory. --sanitize builds the engine's side with
# AddressSanitizer and UBSan. Not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

corpus=${1:?usage: scripts/corpus.sh CORPUS_DIR [--sanitize] [-v]}
shift
sanitize=OFF compiler=g++ verbose=()
for arg in "$@"; do
    case $arg in
        --sanitize) sanitize=ON compiler=clang++ ;;
        -v) verbose=(-v) ;;
        *) echo "unknown argument $arg" >&2; exit 2 ;;
    esac
done

vendor=${QUARVEL_CORPUS_VENDOR:-}
if [ -z "$vendor" ] || [ ! -d "$vendor" ]; then
    scratch=$(mktemp -d)
    cp -r "$corpus" "$scratch/corpus"
    echo "==> vendoring the corpus into $scratch/corpus/vendor"
    (cd "$scratch/corpus" && cargo vendor --locked vendor >/dev/null)
    vendor=$scratch/corpus/vendor
fi

build=$root/target/cpp/corpus-$sanitize
echo "==> building quarvel-shapes (sanitizers $sanitize)"
cmake -S impl -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$compiler \
    -DQUARVEL_SANITIZE=$sanitize >/dev/null
cmake --build "$build" --target quarvel-shapes >/dev/null

echo "==> comparing with syn"
cargo build --release -q -p quarvel-corpus
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$root/target/release/quarvel-corpus" "$build/quarvel-shapes" "$vendor" "${verbose[@]}"
