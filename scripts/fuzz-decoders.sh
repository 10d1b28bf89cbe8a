#!/usr/bin/env bash
# Builds the "fuzz" preset and runs each decoder's libFuzzer target for a
# bounded time. usage: scripts/fuzz-decoders.sh [seconds per target, default 60]
# A crash leaves its input in build/fuzz/artifacts/; make it a regression test.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

targets=(fuzz_velden fuzz_pppfilter fuzz_modbusrtufilter fuzz_ipfilter fuzz_modbustcpfilter)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 3 --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  artifacts="build/fuzz/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seeds="filters/fuzz/seeds/$target"
  echo "== $target: $seconds s"
  if ! "build/fuzz/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ); then
    echo "== $target found a crash; its input is in $artifacts/" >&2
    status=1
  fi
done
exit "$status"
