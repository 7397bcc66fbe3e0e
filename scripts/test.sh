#!/usr/bin/env bash
# Sets up, builds and runs every test: every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests of threaded code again under ThreadSanitizer.
# Each tree builds only the test programs and what they need (the target kivora_tests), never the
# programs or benchmarks that no test uses; see "How the test command is built" in README.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
jobs=$(nproc)

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
bash scripts/build.sh build-asan --target kivora_tests \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_ASAN=ON -DKIVORA_BENCH=OFF
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== build (ThreadSanitizer)"
bash scripts/build.sh build-tsan --target kivora_tests \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_TSAN=ON -DKIVORA_BENCH=OFF
echo "== tests under ThreadSanitizer"
# ThreadSanitizer of this compiler cannot map its shadow memory under the kernel's widest address
# randomisation; running without randomisation keeps it working on every machine.
setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -j "$jobs"
