#!/usr/bin/env bash
# Builds the "fuzz" preset and runs each libFuzzer target for a bounded time:
# the five decoders, the controller's replies, the capture file and its
# edits, the send tree's item records, the workspace file, what a paste or a
# drop hands a data view, the settings hive and trzmon's control socket.
# usage: scripts/fuzz.sh [seconds per target, default 60] [target...]
# A crash leaves its input in build/fuzz/artifacts/<target>/; make it a
# regression test.
set -euo pipefail
seconds="${1:-60}"
shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Each target with the folder that holds its seeds/<target>/.
declare -A home=(
  [fuzz_velden]=filters/fuzz
  [fuzz_pppfilter]=filters/fuzz
  [fuzz_modbusrtufilter]=filters/fuzz
  [fuzz_ipfilter]=filters/fuzz
  [fuzz_modbustcpfilter]=filters/fuzz
  [fuzz_dvq_replies]=manager/link/protocol/fuzz
  [fuzz_capture_file]=analyzer/core/document/fuzz
  [fuzz_workspace_records]=analyzer/core/workspace/fuzz
  [fuzz_workspace_file]=analyzer/core/workspace/fuzz
  [fuzz_data_view_blocks]=analyzer/ui/views/fuzz
  [fuzz_settings_hive]=platform/settings/fuzz
  [fuzz_control_frames]=driver/host/fuzz
)
all=(fuzz_velden fuzz_pppfilter fuzz_modbusrtufilter fuzz_ipfilter fuzz_modbustcpfilter
     fuzz_dvq_replies fuzz_capture_file fuzz_workspace_records fuzz_workspace_file fuzz_data_view_blocks
     fuzz_settings_hive fuzz_control_frames)
targets=("${@:-${all[@]}}")
for target in "${targets[@]}"; do
  [ -n "${home[$target]:-}" ] || { echo "unknown target: $target (known: ${all[*]})" >&2; exit 2; }
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 3 --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  artifacts="build/fuzz/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  seeds="${home[$target]}/seeds/$target"
  echo "== $target: $seconds s"
  if ! "build/fuzz/bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$artifacts/" "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ); then
    echo "== $target found a crash; its input is in $artifacts/" >&2
    status=1
  fi
done
exit "$status"
