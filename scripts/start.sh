#!/usr/bin/env bash
# The toolkit's main job: build what is needed, start the controller simulator
# with the demo scenario and start DVQManagerR7Q against it. The simulator
# answers on TCP 127.0.0.1:1771 (on another port when 1771 is taken) and on a
# pseudo-terminal that COM1 is mapped to; it is stopped when the manager ends.
# "bash scripts/start.sh DVQManager" starts the older manager instead (serial
# only: COM1).
set -euo pipefail
manager=${1:-DVQManagerR7Q}
case "$manager" in
  DVQManagerR7Q|DVQManager) ;;
  *) echo "start: the manager is DVQManagerR7Q (default) or DVQManager, not '$manager'." >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

bin=build/default/bin
sim=tools/dvqsim/dvqsim.py
scenario=tools/dvqsim/scenarios/demo.json

if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "start: $manager needs a graphical display (DISPLAY or WAYLAND_DISPLAY)." >&2
  echo "start: without one, QT_QPA_PLATFORM=vnc bash scripts/start.sh shows it to a VNC viewer on port 5900." >&2
  exit 1
fi

work=$(mktemp -d /tmp/dvq-start-XXXXXX)
link="$work/COM1"
log="$work/dvqsim.log"
simpid=""
mgrpid=""
stop_all() {
  for pid in "$mgrpid" "$simpid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap stop_all EXIT
# A signal to this script ends the manager and the simulator with it.
trap 'exit 143' TERM
trap 'exit 130' INT

# The simulator prints one line when it is ready; nothing is started before.
start_simulator() {
  exec {simout}< <(exec /usr/bin/python3 "$sim" --tcp "$1" --pty "$link" --scenario "$scenario" --log "$log")
  simpid=$!
  read -r -t 30 ready <&"$simout" && [[ "$ready" == "dvqsim ready"* ]]
}
if ! start_simulator 1771; then
  # Most often another program has TCP port 1771. The manager reaches the
  # controller on that port only, but the serial road needs no port at all.
  wait "$simpid" 2>/dev/null || true
  simpid=""
  if ! start_simulator 0; then
    echo "start: the controller simulator did not come up." >&2
    exit 1
  fi
  echo "start: TCP port 1771 is taken; use \"Conectar RS-232\" on COM1 (\"Conectar Ethernet\" reaches whatever has 1771)." >&2
fi
echo "start: $ready (COM1 -> $link, command log $log)"

TRZ_COM1="$link" "$bin/$manager" &
mgrpid=$!
wait "$mgrpid"
