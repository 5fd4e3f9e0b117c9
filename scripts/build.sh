#!/usr/bin/env bash
# Sets up a fresh Debian machine and builds the release programs into build/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_BUILD_TESTS=OFF
cmake --build build -j "$jobs"
echo "programs in $(pwd)/build/bin:"
ls build/bin 2>/dev/null || true
