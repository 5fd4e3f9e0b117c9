#!/usr/bin/env bash
# Volatile objects in register code: every read and write the source asks
# for happens once, counted by the simulator (dalvosim --watch) on a
# register whose value steps on every read (--step-on-read), so that a
# second read shows in the value too.
#
# 1. The register idioms of tests/tools/volatilecheck (discarded reads,
#    steps, compound assignments, bit and field stores by name, on globals
#    and through pointers, in every width) in both typings, with and
#    without the optimizer. The tool runs sixteen option sets by hand.
# 2. The issue's own listing: what a discarded read, a postfix step and a
#    field store through a pointer compile to.
# 3. dalvosim's watch options on a bad command line.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/_tqlink" "$SIM" "$TQ_TESTBIN/coffgen" "$FIXTURES/startup.o" "$FIXTURES/mathlib.o" \
  "$FIXTURES/dalvo_test.lkr"

# --- 1. the idioms, counted ---------------------------------------------------
run bash "$TQ_SOURCE/tests/tools/volatilecheck/volatilecheck.sh" -q -- "" "-O- -Oi+"
check_rc 0 "volatilecheck"
check_contains "$out" "volatilecheck: 2 option sets, 14 programs run, 0 faults" "volatilecheck"

# --- 2. the code of the issue's examples ---------------------------------------
# The listing (-s) of one function, its instruction lines only.
code_of() {
  printf '%s\n' "$out" | awk -v f="$1" '/OC_BFUNCT: / { on = $NF == f; next } /OC_EFUNCT/ { on = 0 }
    on && /^ *[0-9]+\( *[0-9]+\):     / { sub(/^ *[0-9]+\( *[0-9]+\): +/, ""); print }'
}
cat > regs.c <<'C'
typedef union {
    struct { unsigned T0PS:3; unsigned PSA:1; unsigned T0SE:1; unsigned T0CS:1; unsigned T08BIT:1; unsigned TMR0ON:1; };
    unsigned char byte;
} T0CONbits_t;
extern volatile near unsigned char PORTB;
volatile unsigned int vw;
volatile T0CONbits_t *p;
unsigned char x, v;
void discard(void) { (void)PORTB; }
void discardword(void) { vw; }
void postfix(void) { x = PORTB++; }
void field(void) { p->T0PS = v; }
void bit(void) { p->PSA = v; }
C
run "$TQCC" -q -s regs.c
check_rc 0 "regs.c"
code=$(code_of discard)
[ "$code" = "movf PORTB, 0, 0
return 0" ] || fail "(void)PORTB: $code"
code=$(code_of discardword)
[ "$code" = "movlb high( vw )
movf vw, 0, 1
movf vw + 1, 0, 1
return 0" ] || fail "vw;: $code"
# One read into W, the step there, one write; W then holds the old value.
code=$(code_of postfix)
[ "$code" = "movf PORTB, 0, 0
addlw 1
movwf PORTB, 0
addlw 255
movlb high( x )
movwf x, 1
return 0" ] || fail "x = PORTB++: $code"
# Through the pointer, as on the register by name: the field merged in W
# (one read, one write of INDF0); the bit cleared or set, one of the two.
loaded="movff p
word2 FSR0L
movff p + 1
word2 FSR0L + 1
movlb high( v )
movf v, 0, 1"
code=$(code_of field)
[ "$code" = "$loaded
andlw 7
movwf INDF1, 0
movf INDF0, 0, 0
andlw 248
iorwf INDF1, 0, 0
movwf INDF0, 0
return 0" ] || fail "p->T0PS = v: $code"
code=$(code_of bit)
[ "$code" = "$loaded
btfss WREG, 0, 0
bcf INDF0, 3, 0
btfsc WREG, 0, 0
bsf INDF0, 3, 0
return 0" ] || fail "p->PSA = v: $code"

# --- 3. the watch options' command line -----------------------------------------
printf 'int main(void) { return 0; }\n' > small.c
run "$TQCC" -q small.c
link_fixtures small small.o
check_rc 0 "small.c linked"
while IFS='|' read -r option value message; do
  run "$SIM" "$option" "$value" small.cof
  check_rc 1 "$option $value"
  check_contains "$err" "$message" "$option $value"
done <<'ROWS'
--watch|nosuch:1|dalvosim: --watch nosuch:1: no symbol 'nosuch'
--step-on-read|main:1|dalvosim: --step-on-read main:1: 'main' lies in program memory
--watch|0xFFF:2|dalvosim: --watch 0xFFF:2: reaches past the end of data memory (4096 bytes)
--watch|_main_result|dalvosim: --watch takes NAME:SIZE or NAME+OFFSET:SIZE
--step-on-read|_main_result:0|dalvosim: --step-on-read takes NAME:SIZE or NAME+OFFSET:SIZE
ROWS
# A byte by its address: nothing touches 0x60 here.
run "$SIM" --watch 0x60:1 --step-on-read 0x60:1 small.cof
check_rc 0 "--watch 0x60:1"
check_out "" "--watch 0x60:1"
# main's result, written by the start-up code at the end.
run "$SIM" --watch _main_result:2 small.cof
check_rc 0 "--watch _main_result:2"
check_contains "$out" "write _main_result 0x00 at 0x" "--watch _main_result:2"
check_contains "$out" "write _main_result+1 0x00 at 0x" "--watch _main_result:2"
finish
