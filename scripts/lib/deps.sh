#!/usr/bin/env bash
# Installs what building, running and testing need; quick when all is there.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make pkg-config libwebkit2gtk-4.1-dev libgtk-3-dev nlohmann-json3-dev libcurl4-openssl-dev
  libasio-dev libbrotli-dev brotli libsqlite3-dev libicu-dev libx11-dev libgtest-dev libbenchmark-dev
  zlib1g-dev
  clang libclang-rt-14-dev
  # run and test
  xvfb xauth webkit2gtk-driver libayatana-appindicator3-1 x11-utils xdotool libgl1-mesa-dri sqlite3
  imagemagick curl ca-certificates
)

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

# The page build and the test runner want Node.js 20.10 or newer; Debian 12's
# own is 18, so an older one is joined by Node.js 22 from the npm registry.
node_ok() { node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 10) ? 0 : 1)' 2>/dev/null; }
if ! node_ok; then
  npm install -g --no-audit --no-fund node@22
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
