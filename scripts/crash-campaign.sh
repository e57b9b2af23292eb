#!/usr/bin/env bash
# Kills installations of the standard test stick before each of their file-changing calls, retries
# each, and prints per campaign: kill points, retried to completion, equal to an uninterrupted
# installation, fetched files lost. Covers one region and the whole product, in copy and in move
# mode; then kills a full-map download over an old map before each of its file-changing calls.
# Usage: scripts/crash-campaign.sh [build-folder]   (after a build, e.g. scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target zelko_crash_test >/dev/null
campaign="$build/Sources/DatabaseUpdater/tests/crash/zelko_crash_test"
driver="$build/Sources/DatabaseUpdater/tests/crash/zelko_crash_driver"
shim="$(ls "$build"/Tests/support/crash/*geodrift_crash_shim*.so)"
shards="$(nproc)"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

status=0
total=(0 0 0 0 0)
printf '%-26s %11s %9s %22s %19s\n' campaign "kill points" retried "equal to uninterrupted" "fetched files lost"
for scope in region product; do
  for mode in copy move; do
    for shard in $(seq 0 $((shards - 1))); do
      "$campaign" --driver "$driver" --shim "$shim" --scope "$scope" --mode "$mode" \
        --shard "$shard/$shards" >"$logs/$scope-$mode-$shard.log" 2>&1 &
    done
    wait || true
    read -r points retried equal lost failed < <(cat "$logs/$scope-$mode"-*.log | awk '
      /^RESULT/ { for (i = 2; i <= NF; ++i) { split($i, kv, "="); sum[kv[1]] += kv[2] } }
      END { print sum["points"] + 0, sum["retried"] + 0, sum["equal"] + 0, sum["lost"] + 0,
                  sum["points"] - sum["intact"] + sum["points"] - sum["marked"] + sum["points"] - sum["killed"] }')
    printf '%-26s %11d %9d %22d %19d\n' "$scope install, $mode mode" "$points" "$retried" "$equal" "$lost"
    if [ "$points" -eq 0 ] || [ "$retried" -ne "$points" ] || [ "$equal" -ne "$points" ] || [ "$lost" -ne 0 ] || [ "$failed" -ne 0 ]; then
      status=1
      grep -h "^kill point" "$logs/$scope-$mode"-*.log | head -20 >&2 || true
      grep -hv "^kill point\|^RESULT\|shard" "$logs/$scope-$mode"-*.log | head -5 >&2 || true
    fi
    total=($((total[0] + points)) $((total[1] + retried)) $((total[2] + equal)) $((total[3] + lost)))
  done
done
printf '%-26s %11d %9d %22d %19d\n' "all" "${total[0]}" "${total[1]}" "${total[2]}" "${total[3]}"

# The full-map download: every kill point, its marker check and its recovery run (all shards).
cmake --build "$build" --target wholechart_crash_tests >/dev/null
if "$build/Sources/Wholechart/tests/crash/wholechart_crash_tests" --gtest_brief=1 >"$logs/fullmap.log" 2>&1; then
  echo "full-map download over an old map: every kill point passed"
else
  status=1
  echo "full-map download over an old map: FAILED"
  grep -h "kill point\|Failure" "$logs/fullmap.log" | head -20 >&2 || true
fi
exit $status
