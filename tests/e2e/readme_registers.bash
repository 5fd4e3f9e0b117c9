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

# The mnemonics inline assembly takes: the chapter's table is the Dalvo rows
# of the instruction-set table (LanguageToolShared/ltinsttables.cpp)
# grouped by their operands, so that it cannot drift from the table; and
# every row, written as the table says, compiles.
expected_asm=$(LC_ALL=C awk '
/^constexpr Row kDalvo\[\] = \{/ { on = 1; next }
on && /^\};/ { on = 0; done = 1 }
on && /^ *D\(/ {
  line = $0
  sub(/^ *D\(/, "", line)
  name = tolower(substr(line, 1, index(line, ",") - 1))
  split(line, q, "\"")
  ops = q[4]
  rest = q[5]; sub(/\),? *$/, "", rest); sub(/^, */, "", rest)
  nargs = rest == "" ? 0 : split(rest, args, / *, */)
  # An operand that the second word holds whole (the destination of MOVFF) is a
  # file register too.
  if (nargs == 5)
    while (length(ops) < args[5] + 0) ops = ops "f"
  form = ""
  for (i = 1; i <= length(ops); i++) form = form (i > 1 ? ", " : "") substr(ops, i, 1)
  form = form == "" ? "none" : "`" form "`"
  if (!(form in names)) order[++count] = form
  names[form] = names[form] (form in names && names[form] != "" ? ", " : "") "`" name "`"
}
END {
  if (!done || count == 0) exit 1
  # The forms in the order of their texts, "none" last.
  for (i = 2; i <= count; i++)
    for (j = i; j > 1 && (order[j - 1] == "none" || (order[j] != "none" && order[j - 1] > order[j])); j--) {
      t = order[j]; order[j] = order[j - 1]; order[j - 1] = t
    }
  print "| operands | mnemonics |"
  print "|----------|-----------|"
  for (i = 1; i <= count; i++) print "| " order[i] " | " names[order[i]] " |"
}
' "$TQ_SOURCE/LanguageToolShared/ltinsttables.cpp") || fail "no Dalvo rows found in ltinsttables.cpp"
shown_asm=$(awk '/^\| operands \| mnemonics \|$/ { on = 1 } on && !/^\|/ { exit } on' "$TQ_SOURCE/docs/registers.md")
[ "$shown_asm" = "$expected_asm" ] || fail "docs/registers.md's table of mnemonics differs from the instruction table:
--- expected
$expected_asm
--- docs/registers.md
$shown_asm"
{
  printf '%s\n' 'unsigned char x, y;' 'void f(void)' '{' '_asm' 'lbl:'
  while IFS='|' read -r _ form names _; do
    form=$(printf '%s' "$form" | tr -d '` ')
    operands=$(printf '%s' "$form" | sed -e 's/^none$//' -e 's/^f,f$/x,y/' -e 's/f/x/; s/d/1/; s/a/1/; s/b/3/; s/k/5/; s/s/0/; s/n/lbl/; s/r/0/')
    for m in $(printf '%s' "$names" | tr -d '`,'); do printf '    %s %s\n' "$m" "$operands"; done
  done < <(printf '%s\n' "$shown_asm" | tail -n +3)
  printf '%s\n' '_endasm' '}'
} > regs_asm.c
run "$TQCC" -q regs_asm.c
check_rc 0 "every mnemonic of the chapter's table, with its operands"
check_out "" "every mnemonic of the chapter's table, with its operands"
[ "$(grep -c '^    ' regs_asm.c)" = 82 ] || fail "the chapter's table of mnemonics has $(grep -c '^    ' regs_asm.c) of the 82 Dalvo mnemonics"
