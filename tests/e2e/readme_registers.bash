# The guide's chapter "Register code" (docs/registers.md), sourced by
# readme_quickstart.sh (not a test of its own): its two blocks, and what its
# sentences state. Uses the quick start's helpers (run_block, quoted, says,
# $TQCC ...).

run_block register.sh "register block"
# The watch shows the thrown-away read, then one read and one write for
# PORTB++; the asm's read comes last.
watched=$(printf '%s\n' "$out" | grep -c '^read PORTB\|^write PORTB')
[ "$watched" = 7 ] || fail "the register block's --watch shows $watched accesses of PORTB, 7 expected:
$out"
check_contains "$out" "copy = 130 (0x82)" "the register block's asm reads PORTB after old = PORTB++"
check_contains "$out" "size = 1 (0x01)" "eight 1-bit fields make a byte"

run_block banks.sh "sections block"
quoted docs/registers.md "'near' symbol 'events' in non-access section 'logdata'" "the sections block's -Oa+ without far"
check_contains "$(cat home/tq-banks/banks.map 2>/dev/null)" "logdata      udata   0x000200" "the command file puts logdata in bank 2"
[ "$(cd home/tq-banks && "$TQCC" -q -Oa+ -s main.c | grep -c 'movlb')" = 1 ] ||
  fail "with varlocate one MOVLB serves events and count"

# The sentences the blocks do not run.
regs_says() {  # <expected diagnostics> <what> <C text> [tqcc options...]
  printf '%b\n' "$3" > regs_row.c
  rm -f regs_row.o
  run "$TQCC" -q "${@:4}" regs_row.c
  local drawn
  drawn=$(printf '%s\n' "$out" | sed -n 's/^regs_row\.c:[0-9]*:[A-Za-z]* \[\([0-9]*\)\].*/\1/p' | sort -u | paste -sd' ')
  grep -q 'Error: syntax error' <<< "$out" && drawn="${drawn:+$drawn }syntax"
  [ "$drawn" = "$1" ] || fail "$2: draws '${drawn}', the chapter says '$1': $out"
}
regs_says 1171 "a field wider than 8 bits" 'struct s { unsigned a:9; } v;'
regs_says 1251 "an operand left out" 'unsigned char x;\nvoid f(void) { _asm movwf x _endasm }'
regs_says 1253 "HIGH in inline assembly" 'unsigned char x;\nvoid f(void) { _asm movlw high(x) _endasm }'
regs_says syntax "a ; comment in inline assembly" 'void f(void) {\n_asm\nnop ; no comment\n_endasm\n}'
regs_says 1255 "a parameter in inline assembly" 'void f(unsigned char par) { _asm incf par, 1, 0 _endasm }'
regs_says "" "a parameter in inline assembly with -Ol+" 'void f(unsigned char par) { _asm incf par, 1, 1 _endasm }' -Ol+
says docs/registers.md "error 1255 \`automatic object 'par' cannot be named in inline assembly\`"
printf '%s\n' 'void f(unsigned char par) { _asm incf par, 1, 0 _endasm }' > regs_row.c
run "$TQCC" -q regs_row.c
check_contains "$out" "[1255] automatic object 'par' cannot be named in inline assembly" "error 1255's text"
# Fields of 5 and 5 bits make 2 bytes; an extern without far is near with
# -Oa+.
printf '%s\n' 'struct two { unsigned a:5; unsigned b:5; };' 'unsigned char n = sizeof(struct two);' \
  'int main(void) { return 0; }' > regs_row.c
run "$TQCC" -q regs_row.c
link_fixtures regs_row regs_row.o
run "$SIM" --print n:1 regs_row.cof
check_out "n = 2 (0x02)" "fields of 5 and 5 bits make 2 bytes"
printf '%s\n' 'extern unsigned char count;' 'void f(void) { count = 1; }' > regs_row.c
run "$TQCC" -q -Oa+ -s regs_row.c
check_contains "$out" "movwf count, 0" "with -Oa+ an extern without far is taken as near"
