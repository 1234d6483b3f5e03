#!/usr/bin/env bash
# A long kill campaign: SIGKILLs at random moments of store saves and exports, each
# followed by a check of every file a user can see. Prints kills, files checked, faults.
# Not a speed benchmark (scripts/bench does not run it). Usage: bench/kill_campaign.sh [kills]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
"$root/scripts/lib/build.sh" --target kill_campaign_test >/dev/null
QUORVANE_KILLS="${1:-300}" "$build/tests/kill_campaign_test" --gtest_brief=1
