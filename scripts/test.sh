#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything with AddressSanitizer,
# UndefinedBehaviorSanitizer and warnings as errors, and runs every test.
# TQ_JOBS sets the parallelism of the build and of the tests (default: every
# core); TQ_TEST_BUILD_DIR the build directory (default build-test).
# Debug information is line tables only (-g1): the sanitizers' reports still
# name files and lines, and the build is lighter.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=${TQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=${TQ_TEST_BUILD_DIR:-build-test}

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DTQ_SANITIZE=ON -DTQ_WERROR=ON -DTQ_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
