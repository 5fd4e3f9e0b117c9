#!/usr/bin/env bash
# Every folder README a maintainer reads in minutes: it opens with a map of
# its files, and no paragraph, list item or table row runs past 250 words
# (a wall hides the contract a maintainer needs inside it).
#
# Checked: every README.md of the source tree but the build trees, docs/
# and the top-level README.md (the user's pages). Fenced code blocks and
# indented code blocks that follow a blank line are not counted; a heading
# ends a paragraph; each list item and each table row is an item of its
# own. Words are what blanks separate, holding a letter or a digit (a
# bullet, a dash or a table's bar is no word).
#
# The map: one of the README's first two level-2 headings ("## ...") names
# files, folders, parts, sources, a map, a layout or contents, and starts within
# its first 40 lines.
#
# READMEs listed in readme_shape.todo (a path from the source directory a
# line, "#" starts a comment) are not checked yet; one listed that passes
# is noted, so that the list shrinks.
#
# Usage: readme_shape.sh <source directory> [--longest]
#   --longest also prints each README's longest paragraph or item.
set -u
cd "${1:?usage: readme_shape.sh <source directory> [--longest]}" || exit 2
longest=0
[ "${2-}" = --longest ] && longest=1
todo=tests/readme_shape.todo

find . \( -name .git -o -path './build*' -o -path './.cache' -o -path ./docs \) -prune -o \
     -type f -name README.md ! -path ./README.md -print | sed 's|^\./||' | sort |
  awk -v todo="$todo" -v longest="$longest" -v limit=250 -v maplines=40 '
    BEGIN {
      while ((getline line < todo) > 0) {
        sub(/#.*/, "", line); gsub(/^[ \t]+|[ \t]+$/, "", line)
        if (line != "") waiting[line] = 1
      }
      close(todo)
    }
    # Ends the current paragraph or item, judging its length.
    function flush() {
      if (words > most) { most = words; mostline = start }
      if (words > limit) {
        problems[file] = problems[file] sprintf("%s:%d: a paragraph or item of %d words (at most %d): split it into bullets, or move what concerns one file to its head comment\n", file, start, words, limit)
      }
      words = 0
    }
    function check(file,   line, n, fence, code, blank, level2, mapped, inlist, nf, fields, k) {
      fence = 0; code = 0; blank = 1; words = 0; most = 0; mostline = 0; level2 = 0; mapped = 0; inlist = 0; n = 0
      while ((getline line < file) > 0) {
        n++
        if (line ~ /^[ \t]*(```|~~~)/) { flush(); fence = !fence; blank = 0; continue }
        if (fence) continue
        if (line ~ /^[ \t]*$/) { flush(); blank = 1; code = 0; continue }
        if (code) continue
        if (blank && !inlist && line ~ /^(    |\t)/) { code = 1; continue }
        if (line ~ /^#+[ \t]/) {
          flush(); blank = 1; inlist = 0
          if (line ~ /^##[ \t]/ && ++level2 <= 2 && n <= maplines &&
              tolower(line) ~ /file|folder|part|source|map|layout|content/) mapped = 1
          continue
        }
        if (line ~ /^[ \t]*([-*+]|[0-9]+[.)])[ \t]/) { flush(); inlist = 1; start = n }
        else if (line ~ /^[ \t]*\|/) { flush(); start = n }
        else if (blank) { start = n; inlist = (line ~ /^[ \t]/) && inlist }
        blank = 0
        nf = split(line, fields, /[ \t]+/)
        for (k = 1; k <= nf; k++) if (fields[k] ~ /[A-Za-z0-9]/) words++
      }
      flush()
      close(file)
      if (!mapped)
        problems[file] = problems[file] sprintf("%s: no map of its files near its top: one of its first two \"## \" headings, within its first %d lines, names its files (\"## Files\", \"## Folders\", ...)\n", file, maplines)
    }
    {
      file = $0
      check(file)
      if (longest) printf "%s: longest item %d words (line %d)\n", file, most, mostline
      if (file in waiting) {
        if (!(file in problems)) printf "note: %s passes: take it off %s\n", file, todo
        delete problems[file]
        next
      }
      if (file in problems) { printf "%s", problems[file]; failed++ }
    }
    END {
      if (failed) {
        printf "%d READMEs are not in shape: each opens with its map (one line a file), then its contracts as short bullets\n", failed
        exit 1
      }
    }'
