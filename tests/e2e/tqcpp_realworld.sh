#!/usr/bin/env bash
# The preprocessor on real C: a set of ordinary programs written for this test
# (header guards, nested includes, multi-line and variadic macros,
# conditionals) and every C file among the project's tests. The output must
# be accepted by the host's C compiler and must carry the same tokens as the
# host preprocessor's output (white space and line markers aside).
. "$(dirname "$0")/lib.sh"

CPP=$TQ_BIN/tqcpp
CTOKDIFF=$TQ_TESTBIN/ctokdiff
DATA=$TQ_SOURCE/tests/e2e/data/tqcpp

command -v gcc >/dev/null || { fail "the host C compiler gcc is missing"; finish; }

cp -r "$DATA" corpus
cd corpus || exit 1
for src in *.c; do
  base=${src%.c}
  run "$CPP" "$src" -i include -o "$base.i"
  check_rc 0 "$src preprocesses"
  gcc -fsyntax-only -w -x c "$base.i" 2>"$base.gcc" || fail "$src: the host compiler rejects the output: $(cat "$base.gcc")"
  cpp -P -undef -trigraphs -Iinclude "$src" >"$base.ref" 2>/dev/null || fail "$src: the host preprocessor fails"
  "$CTOKDIFF" "$base.i" "$base.ref" >"$base.diff" || fail "$src: tokens differ from the host preprocessor: $(cat "$base.diff")"
done

# Line markers keep the host compiler's line numbers right: an error placed
# after includes, definitions, conditionals and a long comment is reported on
# its own line.
cat > lines.c <<'SRC'
#include "config.h"
#define TWICE(x) \
    ((x) + (x))
/* a comment
   spanning lines */
#if VERSION_MAJOR > 1
int ok = TWICE(1);
#else
int no;
#endif
int line_eleven = undeclared_name;
SRC
run "$CPP" lines.c -o lines.i
check_rc 0 "lines.c preprocesses"
gcc -fsyntax-only -x c lines.i 2>lines.gcc
check_contains "$(cat lines.gcc)" "lines.c:11:" "the compiler's error lands on the source line"
cd ..

# The project's own C test files: same tokens as the host preprocessor where
# both succeed.
count=0
while IFS= read -r -d '' src; do
  case "$src" in "$DATA"/*) continue ;; esac
  count=$((count + 1))
  dir=$(dirname "$src")
  "$CPP" "$src" -i "$dir" -o project.i 2>project.err
  status=$?
  if [ "$status" -gt 1 ] && [ "$status" -ne 255 ]; then
    fail "$src: status $status"
  elif [ "$status" -eq 0 ] && cpp -P -undef -I"$dir" "$src" >project.ref 2>/dev/null; then
    "$CTOKDIFF" project.i project.ref >project.diff || fail "$src: tokens differ: $(cat project.diff)"
  fi
done < <(find "$TQ_SOURCE/tests" -name '*.c' -print0)
echo "project C files checked: $count"

finish
