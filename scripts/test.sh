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

# Runs one tree's tests (one CTest entry per test program), then lists every case from the
# programs' result files. Returns non-zero when a program or a case failed.
run_tests() {
  local tree=$1
  shift
  local rc=0
  "$@" ctest --test-dir "$tree" --output-on-failure -j "$jobs" || rc=1
  python3 scripts/test-report.py "$tree" || rc=1
  return "$rc"
}
status=0

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
bash scripts/build.sh build-asan --target kivora_tests \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_ASAN=ON -DKIVORA_BENCH=OFF

# The tests spend much of their time waiting (for links, drives, timers): the ThreadSanitizer tree
# builds meanwhile, at a lower priority, so that it takes only the processor time the tests leave.
# The tests' output is shown whole once they are done.
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer, and the ThreadSanitizer build beside them"
asan_log="build-asan/test-output.log"
run_tests build-asan >"$asan_log" 2>&1 &
asan_tests=$!
tsan_built=1
nice -n 10 bash scripts/build.sh build-tsan --target kivora_tests \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_TSAN=ON -DKIVORA_BENCH=OFF || tsan_built=0
wait "$asan_tests" || status=1
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer: output"
cat "$asan_log"
if [ "$tsan_built" -ne 1 ]; then
  echo "The ThreadSanitizer build failed."
  exit 1
fi

echo "== tests under ThreadSanitizer"
# ThreadSanitizer of this compiler cannot map its shadow memory under the kernel's widest address
# randomisation; running without randomisation keeps it working on every machine.
run_tests build-tsan setarch "$(uname -m)" -R || status=1
exit "$status"
