#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the threaded code again under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)

echo "== build (RelWithDebInfo)"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_ASAN=ON -DKIVORA_BENCH=OFF
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== build (ThreadSanitizer)"
bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_TSAN=ON -DKIVORA_BENCH=OFF
echo "== tests under ThreadSanitizer"
# ThreadSanitizer of this compiler cannot map its shadow memory under the kernel's widest address
# randomisation; running without randomisation keeps it working on every machine.
setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -j "$jobs"
