#!/usr/bin/env bash
# Installs what a command needs; quick when all is there.
#   deps.sh        building and running the program (./scripts/start)
#   deps.sh test   that, plus the test tool chain (./scripts/test)
#   deps.sh bench  that, plus Chromium, the benches' baseline (./scripts/bench)
set -euo pipefail
profile="${1:-run}"

PACKAGES=(
  # build
  cmake g++ make pkg-config libwebkit2gtk-4.1-dev libgtk-3-dev nlohmann-json3-dev libcurl4-openssl-dev
  libasio-dev libbrotli-dev libsqlite3-dev libicu-dev libx11-dev
  zlib1g-dev
  # run: a virtual display when there is none, the tray's library, GL for the web view, and an
  # emoji font (Focus Mode's ambient sounds are emoji shown as text)
  xvfb xauth libayatana-appindicator3-1 libgl1-mesa-dri fonts-noto-color-emoji ca-certificates
)
if [[ "$profile" == test || "$profile" == bench ]]; then
  PACKAGES+=(
    # C++ tests, and fuzzing with clang's sanitizers
    libgtest-dev clang libclang-rt-14-dev
    # end-to-end: the WebDriver, window tools, pictures and the sqlite3 shell the tests read with
    webkit2gtk-driver xdotool x11-utils imagemagick sqlite3
  )
fi
if [[ "$profile" == bench ]]; then
  # the benches' baseline: Chromium showing the same page build, and its WebDriver
  PACKAGES+=(chromium chromium-driver)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The page build and the test runner want Node.js 20.10 or newer; Debian 12's own is 18, so an
# older one is joined by this one exact version from the npm registry.
NODE_PINNED=22.12.0
node_ok() { node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 10) ? 0 : 1)' 2>/dev/null; }
if ! node_ok; then
  npm install -g --no-audit --no-fund "node@$NODE_PINNED"
  hash -r
  node_ok || { echo "Node.js 20.10 or newer is needed; found $(node --version)" >&2; exit 1; }
fi

# The page's packages, again only when the lock file changed.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
stamp="$root/web/node_modules/.quorvane-lock"
if [[ ! -f "$stamp" ]] || ! cmp -s "$root/web/package-lock.json" "$stamp"; then
  (cd "$root/web" && npm ci --no-audit --no-fund)
  cp "$root/web/package-lock.json" "$stamp"
fi
