#!/usr/bin/env bash
# Runs the benchmark; `bash bench/run.sh --help` lists its options.
set -euo pipefail
exec python3 "$(dirname "$0")/run.py" "$@"
