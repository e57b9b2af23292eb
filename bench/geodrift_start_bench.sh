#!/usr/bin/env bash
# Start-up times of the tray program, with hyperfine. No standard tool starts a tray program, so
# the times are absolute:
#   second start  a start while an instance runs: it wakes that instance and ends (target < 50 ms);
#   first start   a start until its event loop runs, where main logs "starting the application"
#                 (target < 300 ms). The test hook GEODRIFT_TEST_EXIT_ON_START ends the loop at
#                 once, so the time also holds the exit sequence: it needs a build with the test
#                 hooks (scripts/test.sh makes one).
# Each start runs in a home of its own below a temporary folder, headless, as a first run (no
# preferences stored). Usage: bench/geodrift_start_bench.sh [build-folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-40}"
program="$PWD/$build/Sources/Geodrift/Geodrift"
if [ ! -x "$program" ]; then
  echo "No program at $program: build it first (scripts/test.sh)." >&2
  exit 1
fi
if ! grep -q GEODRIFT_TEST_EXIT_ON_START < <(strings -a "$program"); then
  echo "$program has no test hooks: build with -DGEODRIFT_TEST_HOOKS=ON (scripts/test.sh)." >&2
  exit 1
fi

root="$(mktemp -d)"
first=""
cleanup() {
  [ -n "$first" ] && kill -TERM "$first" 2>/dev/null && wait "$first" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
log="$XDG_DATA_HOME/Veltor/CHARTFIX1/Logs/Log.txt"

GEODRIFT_TEST_EXIT_ON_START=1 hyperfine -N --warmup 3 --runs "$runs" --export-json "$root/first.json" \
  --command-name "first start" "$program" >/dev/null

# A running instance for the second starts.
"$program" &
first=$!
for _ in $(seq 500); do
  [ "$(grep -c "starting the application" "$log" 2>/dev/null)" -gt "$((runs + 3))" ] && break
  sleep 0.01
done
hyperfine -N --warmup 3 --runs "$runs" --export-json "$root/second.json" \
  --command-name "second start" "$program" >/dev/null

/usr/bin/python3 - "$root/first.json" 300 "$root/second.json" 50 <<'PY'
import json, sys
print(f"{'':14} {'mean':>9} {'sd':>8} {'min':>8} {'max':>8}   target")
for path, target in zip(sys.argv[1::2], sys.argv[2::2]):
    result = json.load(open(path))["results"][0]
    ms = lambda seconds: seconds * 1000
    verdict = "met" if ms(result["mean"]) < float(target) else "MISSED"
    print(f"{result['command']:14} {ms(result['mean']):7.1f}ms {ms(result['stddev']):6.1f}ms "
          f"{ms(result['min']):6.1f}ms {ms(result['max']):6.1f}ms   < {target} ms: {verdict}")
PY
