#!/usr/bin/env bash
# Configures and builds one build folder:
#   scripts/build.sh <folder> [--target <target>]... [cmake options...]
# Without --target everything is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
targets=()
options=()
while (($#)); do
  if [ "$1" = "--target" ]; then
    targets+=(--target "$2"); shift 2
  else
    options+=("$1"); shift
  fi
done
cmake -S "$root" -B "$root/$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$root/$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
