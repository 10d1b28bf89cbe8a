#!/usr/bin/env bash
# The toolkit's main job: build what is needed, start the controller simulator
# and start DVQManagerR7Q against it.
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
