#!/usr/bin/env bash
# Sets up, builds and starts Kivora with its demo: the simulated drives of the demo project.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build --target kivora_programs -DCMAKE_BUILD_TYPE=RelWithDebInfo

demo_dir=${KIVORA_DEMO_DIR:-$root/build/demo}
mkdir -p "$demo_dir"
project=$(build/bin/kivora_demo_project "$demo_dir")
echo "Demo project: $project"

# Kivora opens the demo project named in KIVORA_PROJECT once it has started (when logged in). The
# simulated drives hold 127.0.0.x at the demo's UDP ports, so Kivora binds its UDP links to
# 127.0.0.1 (KIVORA_UDP_BIND) instead of to every address.
export KIVORA_PROJECT="$project"
export KIVORA_UDP_BIND=127.0.0.1
# The simulated drives run in the background for as long as Kivora runs.
exec tools/drivesim/demo.sh build/bin/kivora "$@"
