#!/usr/bin/env bash
# The main job: sets up a fresh Debian machine, builds the release programs
# into build/bin/ and runs them on the example project (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_BUILD_TESTS=OFF -DTQ_BUILD_TOOLS=ON
cmake --build build -j "$jobs"
echo "programs in $(pwd)/build/bin:"
ls build/bin

bash scripts/demo.sh build
