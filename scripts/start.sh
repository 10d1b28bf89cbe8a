#!/usr/bin/env bash
# The toolkit's main job: build what is needed, start the controller simulator
# and start DVQManagerR7Q against it. The simulator ends with the manager.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

bin=build/default/bin
sim=tools/dvqsim/dvqsim.py
if [ ! -x "$bin/DVQManagerR7Q" ] || [ ! -f "$sim" ]; then
  echo "start: DVQManagerR7Q and the controller simulator are not built yet; nothing to start." >&2
  exit 0
fi

# The simulator's pseudo-terminal is the manager's COM1 for this run only;
# its TCP side listens on 127.0.0.1:1771.
run=$(mktemp -d)
link=$run/COM1
coproc SIM { exec /usr/bin/python3 "$sim" --scenario tools/dvqsim/scenarios/demo.json --pty "$link" --log "$run/dvqsim.log"; }
sim_pid=$SIM_PID
# Bash forgets the coprocess's descriptors once it ends: keep our own.
exec {sim_out}<&"${SIM[0]}"
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -rf "$run"' EXIT

if ! read -r -t 30 ready <&"$sim_out" || [[ $ready != "dvqsim ready "* ]]; then
  echo "start: the controller simulator did not start." >&2
  exit 1
fi
echo "start: $ready (command log: $run/dvqsim.log)"
echo "start: connect DVQManagerR7Q on COM1, or over Ethernet with IP 127.0.0.1."
TRZ_COM1=$link "$bin/DVQManagerR7Q"
