#!/usr/bin/env bash
# Shared by ./run and ./test: the Debian packages the program needs, and the build.
set -euo pipefail

QALTIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${QALTIN_BUILD_DIR:-$QALTIN_ROOT/build}"
# Where ccache is installed, a checkout in another folder (a fresh clone for CI) finds what an
# earlier build of the same sources left: paths below the checkout are hashed relative to it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$QALTIN_ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

RUNTIME_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-5compat-dev qt6-serialport-dev
  libgl-dev libsqlite3-dev libxml2-dev
  fonts-dejavu-core qt6-translations-l10n
  cups-client
)
TEST_PACKAGES=(
  libgtest-dev xvfb xauth xdotool libxml2-utils
  poppler-utils dbview pgdbf libdbd-xbase-perl python3 python3-dbf proj-bin sqlite3
  libreoffice-calc-nogui gdal-bin socat hp2xx
)

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

ensure_packages() {
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Hiányzó csomagok. Telepítse őket rendszergazdaként:" >&2
    echo "  sudo apt-get install -y $(echo $missing)" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # A mirror that is briefly unreachable should not fail the whole run.
  local attempt
  for attempt in 1 2 3; do
    apt-get update -qq && break
    [ "$attempt" -eq 3 ] && return 1
    echo "apt-get update failed, trying again ($attempt/3)" >&2
    sleep $((attempt * 5))
  done
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
}

build() {
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$QALTIN_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${QALTIN_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "$@"
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
}
