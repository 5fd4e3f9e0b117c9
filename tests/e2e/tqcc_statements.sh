#!/usr/bin/env bash
# The translation of statements, functions, labels, pragmas and expressions
# through the real preprocessor and parser: the -x dumps of the trees of
# statements and operators, and the diagnostics of statements, labels,
# interrupt pragmas, static functions and operators.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"

# top <dump> <line>: the operations at the top of the trees of one source
# line, in order, separated by blanks.
top() {
  printf '%s\n' "$1" | sed -n "s/^ *$2: \(I_[A-Z0-9]*\).*/\1/p" | tr '\n' ' ' | sed 's/ $//'
}

# diagnostics <output>: the diagnostic lines alone.
diagnostics() {
  printf '%s\n' "$1" | grep -E '^[^ ]*:[0-9]+:(Error|Warning|Message|Fatal)' || true
}

# --- y = x; on line 7 with near chars: the five-line tree of the move ---
cat > assign.c <<'EOF'
#pragma udata access fast
near char x;
near char y;
void f(void)
{

  y = x;
}
EOF
run "$TQCC" -q -x assign.c
check_contains "$out" "   7: I_MOV8
   7:     I_IND8RAM8
   7:         I_IDRAM8(y)
   7:     I_IND8RAM8
   7:         I_IDRAM8(x)
" "y = x; dump"
[ -z "$(diagnostics "$out")" ] || fail "y = x;: unexpected diagnostics: $out"

# --- constant conditions make no test ---
cat > loops.c <<'EOF'
int x;
void g(void)
{
  if (0) x = 1;
  if (1) x = 2;
  while (1) x = 3;
  for (;;) x = 4;
  do x = 5; while (0);
  while (x) x = 6;
}
EOF
run "$TQCC" -q -x loops.c
# Code generation may still refuse what it cannot do yet (error 1190); the
# translation says nothing.
[ -z "$(diagnostics "$out" | grep -v 'Error \[1190\]')" ] || fail "loops: unexpected diagnostics: $out"
for c in \
  "4|I_JMP I_MOV16 I_LABEL I_NOP|if (0): a jump over the statement" \
  "5|I_MOV16|if (1): the statement alone" \
  "6|I_LABEL I_NOP I_MOV16 I_JMP I_LABEL|while (1): no test" \
  "7|I_NOP I_LABEL I_MOV16 I_LABEL I_JMP I_LABEL|for (;;): no test" \
  "8|I_LABEL I_MOV16 I_LABEL I_NOP I_LABEL|do ... while (0): falls through" \
  "9|I_LABEL I_IF I_MOV16 I_JMP I_LABEL|while (x): a test"; do
  IFS='|' read -r line expected what <<< "$c"
  got=$(top "$out" "$line")
  [ "$got" == "$expected" ] || fail "$what: '$got', expected '$expected'"
done
# The test of while (x) leaves when !x holds.
check_contains "$out" "   9: I_IF
   9:     I_TST8
   9:         I_LNOT
   9:             I_TST16
   9:                 I_IND16RAM16
   9:                     I_IDRAM16(x)" "while (x): the exit test"

# --- pointer scaling, simplifications and their warnings ---
cat > ops.c <<'EOF'
long *p;
int i;
unsigned int u;
volatile int v;
int r;
void h(void)
{
  p = p + 1;
  p = p + i;
  r = r << 0;
  r = v << 0;
  r = 0 * v;
  r = 0 * i;
  r = -u;
  r = p - p;
}
EOF
run "$TQCC" -q -x ops.c
check_contains "$out" "   8:     I_ADD16
   8:         I_IND16RAM16
   8:             I_IDRAM16(p)
   8:         I_CNST16(0x4)" "p + 1 adds 4"
check_contains "$out" "   9:         I_MUL16S
   9:             I_IND16RAM16
   9:                 I_IDRAM16(i)
   9:             I_CNST16(0x4)" "p + i scales i by 4"
check_contains "$out" "ops.c:10:Warning [2060] shift expression has no effect" "x << 0"
check_contains "$out" "  11:     I_SHL16" "a volatile operand is still shifted"
check_contains "$out" "  12:     I_MUL16S" "0 * v reads the volatile v"
check_contains "$out" "  13:     I_CNST16(0x0)" "0 * i is 0"
check_contains "$out" "ops.c:14:Warning [2059] unary minus of unsigned value" "-u"
check_contains "$out" "  15:     I_DIV16S" "p - p divides by 4"
[ "$(diagnostics "$out" | grep -cv 'Error \[1190\]')" -eq 2 ] || fail "ops.c: unexpected diagnostics: $out"

# --- switch: case values and their faults ---
cat > switch.c <<'EOF'
int x;
void s(void)
{
  switch (x) {
  case -1:
    x = 1;
    break;
  case 2:
  case 2:
    break;
  default:
  default:
    continue;
  }
  switch (1.5) {
  case 1:
    break;
  }
}
EOF
run "$TQCC" -q switch.c
check_rc 4 "switch: four errors"
# Labels of one statement nest: the inner one is translated first, so the
# outer of two equal labels is the one reported, at its own line.
check_out "switch.c:8:Error [1000] duplicate case value 2 in switch statement
switch.c:13:Error [1126] 'continue' must appear in a loop statement
switch.c:11:Error [1115] multiple default labels in switch statement
switch.c:15:Error [1112] integer type expected in switch control expression" "switch diagnostics"

# --- statements and labels ---
cat > labels.c <<'EOF'
int x;
void f(void)
{
  goto done;
  goto nowhere;
again:
  x = 1;
again:
  break;
done:
  return 5;
}
int g(void)
{
  return;
}
char *q(void)
{
  return x;
}
char *w(void)
{
  return 1.5;
}
EOF
run "$TQCC" -q labels.c
# A labelled statement is translated before its label; a label undefined at
# the end of the function is reported where the function's last tree ends.
check_out "labels.c:9:Error [1125] 'break' must appear in a loop or switch statement
labels.c:8:Error [1000] label 'again' defined more than once in 'f'
labels.c:11:Warning [2052] unexpected return value
labels.c:11:Error [1111] undefined label 'nowhere' in 'f'
labels.c:15:Warning [2053] return value expected
labels.c:19:Warning [2054] suspicious pointer conversion
labels.c:23:Error [1116] type mismatch in return statement" "statement diagnostics"

# --- interrupt pragmas and the end of the unit ---
cat > isr.c <<'EOF'
int counter;
int answer(void);
void takes(int a);
#pragma interrupt isr save = counter, section("mydata")
#pragma interrupt answer
#pragma interrupt takes
#pragma interrupt missing
#pragma interruptlow counter
void isr(void)
{
  counter++;
}
static void unused(void);
static void helper(void)
{
}
static void needed(void);
void use(void)
{
  needed();
}
EOF
run "$TQCC" -q isr.c
check_rc 5 "interrupt pragmas: five errors"
# The checks of the end of the unit show the position of its last tree; the
# static functions come in the order of their declarations.
check_out "isr.c:5:Error [1108] interrupt functions must not return a value
isr.c:6:Error [1107] interrupt functions must not take parameters
isr.c:8:Error [1106] 'counter' is not a function
isr.c:20:Error [1211] missing definition for interrupt function 'missing'
isr.c:20:Warning [2064] static function 'unused' not defined
isr.c:20:Warning [2065] static function 'helper' never referenced
isr.c:20:Error [1212] static function 'needed' referenced but not defined" "unit-end diagnostics"

# A pragma inside a function body.
printf 'void f(void)\n{\n#pragma interrupt f\n}\n' > inside.c
run "$TQCC" -q inside.c
check_out "inside.c:3:Error [1208] \"#pragma interrupt\" detected inside function body" "pragma inside a body"

# --- expressions: undefined names, comparisons of mixed signedness ---
cat > expr.c <<'EOF'
int i;
unsigned int u;
void e(void)
{
  i = j;
  i = u < i;
  i = u < 10;
}
EOF
run "$TQCC" -q -w3 expr.c
check_out "expr.c:5:Error [1105] symbol 'j' has not been defined
expr.c:6:Message [3002] comparison of a signed integer to an unsigned integer detected" "expression diagnostics"

finish
