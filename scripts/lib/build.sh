#!/usr/bin/env bash
# Configures and builds the program, its tests and the test entry point.
# QUORVANE_TESTS=OFF leaves the tests out (./scripts/start: no test tool chain needed).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
# Warnings fail the build: the tree is kept at none.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_TESTS="${QUORVANE_TESTS:-ON}" \
  -DQUORVANE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" "$@"
