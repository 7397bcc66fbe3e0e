#!/usr/bin/env bash
# What the demo costs while nothing happens: Kivora on the demo project (three simulated drives,
# one per link) on the offscreen platform, the main window idle; prints the CPU Kivora used over a
# quiet while in % of one core, and the wake-ups per second of its busiest threads. Goal: under 2 %.
#   bench/demo-idle.sh [seconds]        (default 30; needs build/ with the programs:
#                                        bash scripts/build.sh build --target kivora_programs)
# The demo's simulated drives take fixed addresses and ports: only one demo may run on the machine
# at a time, so on a shared machine run it under the same lock as the GUI sessions, for example
#   flock -w 3600 /work/gui.lock bash bench/demo-idle.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-30}
bin=build/bin
for p in kivora drivesim kivora_demo_project; do
  [ -x "$bin/$p" ] || { echo "$bin/$p not found: build the programs first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kivora-demo-idle.XXXXXX")
sim=""
kivora=""
cleanup() {
  [ -n "$kivora" ] && kill "$kivora" 2>/dev/null && wait "$kivora" 2>/dev/null || true
  [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/run" "$work/demo"
chmod 700 "$work/run"

"$bin/drivesim" --setup tools/drivesim/demo.sim --no-stdin --ready-file "$work/ready" > "$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 1 100); do [ -f "$work/ready" ] && break; sleep 0.1; done
[ -f "$work/ready" ] || { echo "the simulator did not get ready:" >&2; cat "$work/sim.log" >&2; exit 1; }
while IFS= read -r line; do case "$line" in KIVORA_COM*=*) export "${line?}" ;; esac; done < "$work/ready"

project=$("$bin/kivora_demo_project" "$work/demo")
export KIVORA_PROJECT="$project" KIVORA_UDP_BIND=127.0.0.1 HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=offscreen
"$bin/kivora" > "$work/kivora.log" 2>&1 &
kivora=$!

# CPU ticks of the process, and voluntary switches (wake-ups) per thread.
ticks() { awk '{print $14 + $15}' "/proc/$kivora/stat"; }
switches() {
  for t in /proc/"$kivora"/task/*; do
    printf '%s %s %s\n' "${t##*/}" "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null || echo 0)" \
      "$(tr ' ' '_' < "$t/comm" 2>/dev/null || echo '?')"
  done
}
# The project opens and the drives connect; then the window is left alone.
sleep 15
kill -0 "$kivora" 2>/dev/null || { echo "kivora ended:" >&2; cat "$work/kivora.log" >&2; exit 1; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
switches > "$work/switches0"
start=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
switches > "$work/switches1"
end=$(date +%s.%N)
wall=$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')
threads=$(ls /proc/"$kivora"/task | wc -l)
awk -v w="$wall" -v t="$((t1 - t0))" -v hz="$hz" -v n="$threads" \
  'BEGIN {printf "demo project idle over %.1f s: kivora %.2f %% of one core, %d threads\n", w, 100 * t / hz / w, n}'
echo "busiest threads (wake-ups per second):"
join <(sort "$work/switches0") <(sort "$work/switches1") |
  awk -v w="$wall" '{printf "  %8.1f  %s (%s)\n", ($4 - $2) / w, $3, $1}' | sort -rn | head -8
