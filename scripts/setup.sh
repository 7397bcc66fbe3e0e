#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kivora needs.
# Idempotent: packages already present are left alone; apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3 libssl-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev libvulkan-dev
  libmodbus-dev
  libfreexl-dev python3-xlwt python3-xlrd
  fonts-wqy-zenhei fonts-dejavu-core fonts-liberation2
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

# A locale that writes numbers with a decimal comma, so that the tests can check that numbers
# written to files never follow the user's locale.
if ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  echo "setup: making the locale de_DE.UTF-8"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
