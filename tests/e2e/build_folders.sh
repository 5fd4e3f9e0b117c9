#!/usr/bin/env bash
# Every folder the build lists must keep its CMakeLists.txt: a folder that
# loses it stops the configure step with a message naming it, instead of
# leaving the build with its tests vanishing and the rest green.
source "$(dirname "$0")/lib.sh"
: "${TQ_SOURCE:?TQ_SOURCE must name the source tree}"

# A copy of the source tree without build folders, version control or data
# the configure step does not read.
mkdir src
tar -C "$TQ_SOURCE" --exclude='./.git' --exclude='./build*' --exclude='./tests/e2e/data' \
    --exclude='./docs' --exclude='./examples' -cf - . | tar -C src -xf -

# folder whose CMakeLists.txt goes | extra configure option
cases=(
  "hexconv|"
  "compiler/select|"
  "tests/librarian|"
  "tests/compiler/codegen|"
  "bench/linker|-DTQ_BUILD_BENCH=ON"
)
# One build folder for every case: the compilers found by the first configure
# stay in its cache, so the later cases only run the listing itself.
for row in "${cases[@]}"; do
  dir=${row%%|*}
  opt=${row#*|}
  mv "src/$dir/CMakeLists.txt" lists.saved
  run cmake -S src -B "cfg" -G Ninja -DTQ_BUILD_TESTS=ON $opt
  mv lists.saved "src/$dir/CMakeLists.txt"
  check_rc 1 "configure without $dir/CMakeLists.txt"
  check_contains "$err" "$dir/ is part of the build but has no CMakeLists.txt" "configure without $dir/CMakeLists.txt"
done

finish
