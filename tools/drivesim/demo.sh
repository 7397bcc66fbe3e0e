#!/usr/bin/env bash
# Starts the demo set of simulated drives (demo.sim) from a built tree.
#   tools/drivesim/demo.sh              the simulator in the foreground, with its console
#   tools/drivesim/demo.sh CMD ARGS...  the simulator in the background; once every drive listens,
#                                       KIVORA_COM<n> are exported and CMD runs; the simulator
#                                       stops when CMD ends
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${KIVORA_BIN:-$root/build/bin}
setup=$bin/drivesim-demo.sim
[ -f "$setup" ] || setup=$root/tools/drivesim/demo.sim
if [ $# -eq 0 ]; then
  exec "$bin/drivesim" --setup "$setup"
fi
ready=$(mktemp -u "${TMPDIR:-/tmp}/drivesim-ready.XXXXXX")
"$bin/drivesim" --setup "$setup" --no-stdin --ready-file "$ready" &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -f "$ready" ] && break
  kill -0 "$sim" 2>/dev/null || { echo "drivesim did not start" >&2; exit 1; }
  sleep 0.1
done
[ -f "$ready" ] || { echo "drivesim did not get ready" >&2; exit 1; }
while IFS= read -r line; do
  case "$line" in KIVORA_COM*=*) export "${line?}";; esac
done < "$ready"
"$@"
