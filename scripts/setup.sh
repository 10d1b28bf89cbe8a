#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the test peers need.
# Idempotent: packages already present are not fetched again. Runs as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  socat python3 fonts-dejavu-core locales xvfb xauth xclip iproute2 util-linux openbox libxtst-dev
  clang libclang-rt-14-dev lld
  tshark python3-scapy python3-pymodbus python3-serial python3-serial-asyncio mbpoll libxml2-utils
  poppler-utils
  unrtf libreoffice-writer-nogui libreoffice-calc-nogui xxd
  xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # wireshark-common asks whether non-root users may capture; the tests never do.
  echo "wireshark-common wireshark-common/install-setuid boolean false" | debconf-set-selections
  # apt and debconf talk on stderr too (a fresh image has no apt-utils):
  # their words are shown only when a step fails.
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! apt-get update -qq >"$log" 2>&1 ||
     ! apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
fi
