#!/usr/bin/env bash
# Builds the benchmarks optimised (in build/, the run command's folder; the programs land in
# build/benchmarks/) and runs them:
#   scripts/bench.sh [program...] [-- benchmark options]
# Without program names every benchmark program runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build --target kivora_benchmarks -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_BENCH=ON
programs=()
while (($#)) && [ "$1" != "--" ]; do programs+=("$1"); shift; done
if (($#)); then shift; fi
if ((${#programs[@]} == 0)); then
  for f in build/benchmarks/*; do [ -x "$f" ] && [ -f "$f" ] && programs+=("$(basename "$f")"); done
fi
for p in "${programs[@]}"; do
  echo "== $p"
  "build/benchmarks/$p" "$@"
done
