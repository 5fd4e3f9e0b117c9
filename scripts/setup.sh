#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the toolchain.
# Runs as root (or through sudo); installs only packages that are missing.
set -euo pipefail

packages=(
  g++ make cmake ninja-build        # compiler and build
  libgtest-dev libgmock-dev         # unit tests
  libpopt-dev                       # option parsing of the preprocessor
  bison flex                        # generated parsers and scanners
  srecord                           # independent Intel HEX reader for the tests
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "setup: missing packages (${missing[*]}) and not running as root" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
