#!/usr/bin/env bash
# Sets up, builds and starts Kivora.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -x build/bin/kivora ]; then
  exec build/bin/kivora "$@"
fi
echo "Kivora is built in build/bin (libraries and tools); the main window does not exist yet, so nothing is started."
