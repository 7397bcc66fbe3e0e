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

if [ -x build/bin/kivora ]; then
  # The simulated drives run in the background for as long as Kivora runs.
  exec tools/drivesim/demo.sh build/bin/kivora "$@"
fi
echo "Kivora's main window does not exist yet: the libraries, the converter (build/bin/trelis) and the"
echo "simulated drives are built. The demo project's drives are started now; stop them with 'quit' or Ctrl-C."
exec tools/drivesim/demo.sh
