#!/usr/bin/env bash
# Every source file is named by the README.md of its folder, or of the
# nearest folder above it that has one (linker/README.md tells of
# linker/src/ and linker/src/include/), so a reader who looks for a file's
# job finds it there, and a new file cannot join in silence.
#
# Source files: .c .cpp .h .y .l, and the generators' inputs (the
# instruction-selection grammar gendalvoscript, the test grammars *.gram,
# the processor table's ltproc_devices.inc, the run-time stand-ins' *.desc
# and the tables *.tab). Not checked: the build trees and what they
# generate, the unit tests themselves (*_test.cpp, named after what they
# test: tests/README.md), the C programs that are test inputs
# (tests/e2e/data/, tests/conform/, the mutator's seeds) and the user's
# examples (examples/, shown by the guide).
#
# A README names a file when it holds the file's name, or its stem with
# another extension or `.*` (`genlayer.h` names genlayer.cpp too: a header
# and its source are one module), as a word of its own (a path before it
# is fine). Fails naming each file that no README names, and the README
# that should.
#
# Usage: readme_names.sh <source directory>
set -u
cd "${1:?usage: readme_names.sh <source directory>}" || exit 2

prune=( \( -name .git -o -path './build*' -o -path './.cache'
        -o -path ./examples -o -path ./tests/e2e/data -o -path ./tests/conform
        -o -path ./tests/tools/tqccmutate/seeds \) -prune -o )
{
  find . "${prune[@]}" -type f -name README.md -print | sed 's|^\./|R |'
  find . "${prune[@]}" \
       -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.y' -o -name '*.l' \
          -o -name '*.gram' -o -name '*.inc' -o -name '*.desc' -o -name '*.tab' \
          -o -name gendalvoscript \) ! -name '*_test.cpp' -print | sed 's|^\./|F |' | sort
} |
  awk '
    # The words of a README that look like file names, and their stems.
    function learn(readme,   line, n, i, words, word, stem) {
      while ((getline line < readme) > 0) {
        n = split(line, words, /[^A-Za-z0-9_.*+-]+/)
        for (i = 1; i <= n; i++) {
          word = words[i]
          sub(/\.+$/, "", word)
          if (word == "") continue
          named[readme, word] = 1
          stem = word
          if (sub(/\.([A-Za-z][A-Za-z0-9]*|\*)$/, "", stem)) stems[readme, stem] = 1
        }
      }
      close(readme)
      learned[readme] = 1
    }
    $1 == "R" { readmes[substr($0, 3)] = 1; next }
    {
      file = substr($0, 3)
      # The README of the folder of the file, or of the nearest one above.
      dir = file
      do {
        if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
        readme = (dir == "" ? "" : dir "/") "README.md"
      } while (!(readme in readmes) && dir != "")
      if (!(readme in learned)) learn(readme)
      name = file; sub(/.*\//, "", name)
      stem = name
      if (!sub(/\.[A-Za-z]+$/, "", stem)) stem = ""
      if ((readme, name) in named || (stem != "" && (readme, stem) in stems)) next
      printf "%s: %s is named by no README (%s)\n", readme, file, name
      missing++
    }
    END {
      if (missing) {
        printf "%d source files are named by no README.md: name each, with what it holds, in the README of its folder (or of the nearest folder above with one)\n", missing
        exit 1
      }
    }'
