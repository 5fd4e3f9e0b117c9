#!/usr/bin/env bash
# Inline assembly as users see it: the block's instructions land in the
# object word for word, the optimizer leaves a function holding one alone
# (and says so at -w3), the object links; a line the device's instruction
# set refuses is an error on its line and leaves no object.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp" "$COFFDUMP"

# code_bytes <object>: the raw bytes of the object's sections, as one string
# of hex digits per section.
code_bytes() {
  "$COFFDUMP" "$1" | grep -E '^[0-9a-f]{2,8}( [0-9a-f]{2,8})*$' | tr -d ' \n'
}

# f and g store the same constant twice; in g the optimizer drops the second
# MOVLW, in f (inline assembly) nothing changes.
cat > f.c <<'C'
#pragma udata access fast
near char a, b;

void f(void)
{
    a = 5;
    b = 5;
    _asm
    movlw 5
    lfsr 1, 0x234
    _endasm
}

void g(void)
{
    a = 5;
    b = 5;
}
C
run "$TQCC" -w3 f.c
check_rc 0 "a function with inline assembly compiles"
check_contains "$out" "Message [3001] optimization skipped for 'f' due to inline assembly" "3001 for f"
[ "$(printf '%s\n' "$out" | grep -c "3001")" -eq 1 ] || fail "3001 once, for f only: $out"
check_file f.o "the object of f.c"
mv f.o f_opt.o
optimized=$(code_bytes f_opt.o)
# MOVLW 5, LFSR 1 with 0x234 in its two words, little-endian.
check_contains "$optimized" "050e12ee34f0" "the block's words 0x0E05 0xEE12 0xF034"

run "$TQCC" -q -O- f.c
check_rc 0 "the same with the optimizer off"
plain=$(code_bytes f.o)
[ "${#plain}" -gt "${#optimized}" ] || fail "the optimizer shortens g: $plain / $optimized"
# f comes first: its words are the same with and without the optimizer.
fwords=${plain%%1200*}1200
case "$optimized" in
  "$fwords"*) ;;
  *) fail "f is the same with and without the optimizer: $fwords / $optimized" ;;
esac

cp "$TQ_SOURCE/examples/dalvo/app.lkr" .
run "$TQ_BIN/_tqlink" /q /o f.cof app.lkr f_opt.o
check_rc 0 "the object links"
check_file f.cof "the executable"

# A line the instruction set refuses: its line is named, no object.
printf 'void f(void)\n{\n    _asm\n    movlw 1\n    addlw\n    _endasm\n}\n' > bad.c
run "$TQCC" -q bad.c
check_rc 1 "an operand missing is an error"
check_out "bad.c:5:Error [1251] 'addlw' operand count mismatch" "1251 on its line"
check_no_file bad.o "no object after 1251"

finish
