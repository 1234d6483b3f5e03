#!/usr/bin/env bash
# A long stress run of databases replaced under the running program: another file put at the
# path (renamed over, with its own log, deleted, an older file) racing saves, reloads and a
# second program's reads. Prints rounds, saves and reads; fails on any save lost or row mixed in.
# Not a speed benchmark (scripts/bench does not run it). Usage: bench/replacement_stress.sh [rounds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
"$root/scripts/lib/build.sh" --target sql_replacement_stress_test >/dev/null
QUORVANE_REPLACEMENTS="${1:-100}" "$build/tests/sql_replacement_stress_test" --gtest_brief=1
