#!/usr/bin/env bash
# tqcc compiles simple C functions: char and int globals and locals,
# constant and variable assignments, calls, returns of char and int. Each
# program compiles with and without -O- to an object whose externals are the
# symbols it uses, links with the register definitions into a HEX file an
# independent reader accepts, and runs in the test simulator with the
# run-time fixtures, printing the values the host's compiler computes for the
# same C. So does the example project (examples/dalvo).
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$COFFDUMP" "$SIM" "$FIXTURES/startup.o"

# A program: globals and locals of both widths, constants and copies, a call
# without arguments, a call with arguments, main returning a char.
cat > bytes.c <<'C'
char c1, c2;
int i1, i2 = 1234;
char seen;
int far x;

void setall(void)
{
    c1 = 'A';
    i1 = -2;
    x = 0x00FF;
}

void take(char a, int b)
{
    seen = a;
    i2 = b;
}

char main(void)
{
    char lc;
    int li;
    setall();
    lc = c1;
    li = i1;
    c2 = lc;
    take(lc, li);
    return 0;
}
C
# main returning an int read from a global.
cat > words.c <<'C'
int result;
int start = -300;
char flag;

void prepare(void)
{
    int t;
    t = start;
    result = t;
    flag = 1;
}

int main(void)
{
    prepare();
    return result;
}
C

# The values both sides print: NAME:SIZE:C type (the host keeps the low
# SIZE bytes of its own wider int). _main_result is what main returned.
BYTES_VALUES="c1:1:char c2:1:char i1:2:int i2:2:int seen:1:char x:2:int _main_result:1:char"
WORDS_VALUES="result:2:int flag:1:char _main_result:2:int"

# host_values <values> <return type> <sources...>: the host's printout.
host_values() {
  local values=$1 ret=$2 spec name size type
  shift 2
  {
    echo '#include <stdio.h>'
    echo "static void show(const char *n, long long v, int size) { unsigned long long u = (unsigned long long)v & ((1ULL << (8 * size)) - 1); printf(\"%s = %llu (0x%0*llX)\\n\", n, u, 2 * size, u); }"
    echo "$ret tq_main(void);"
    for spec in $values; do
      IFS=: read -r name size type <<<"$spec"
      [ "$name" = _main_result ] || echo "extern $type $name;"
    done
    echo 'int main(void) {'
    echo "  long long r = tq_main();"
    for spec in $values; do
      IFS=: read -r name size type <<<"$spec"
      if [ "$name" = _main_result ]; then echo "  show(\"$name\", r, $size);"; else echo "  show(\"$name\", $name, $size);"; fi
    done
    echo '  return 0; }'
  } > host_driver.c
  rm -rf host && mkdir host || return 1
  for src in "$@"; do
    cc -w -Dmain=tq_main -Dfar= -c "$src" -o "host/${src%.c}.o" || return 1
  done
  cc -w -o host/prog host_driver.c host/*.o && host/prog
}

# sim_values <values> <executable>: the target's printout.
sim_values() {
  local args=() spec name size type
  for spec in $1; do
    IFS=: read -r name size type <<<"$spec"
    args+=(--print "$name:$size")
  done
  "$SIM" "${args[@]}" "$2"
}

# compile_and_run <program> <values> <return type>
compile_and_run() {
  local prog=$1 values=$2 ret=$3 opts expected
  expected=$(host_values "$values" "$ret" "$prog.c") || { fail "$prog: the host cannot compile it"; return; }
  for opts in "" "-O-"; do
    rm -f "$prog.o" "$prog.err"
    run "$TQCC" -q $opts "$prog.c"
    check_rc 0 "$prog $opts: compiles"
    check_out "" "$prog $opts: nothing to say"
    check_file "$prog.o" "$prog $opts: object"
    check_no_file "$prog.err" "$prog $opts: no error file"
    link_fixtures "$prog" "$prog.o"
    check_rc 0 "$prog $opts: links with the run-time fixtures"
    run sim_values "$values" "$prog.cof"
    check_rc 0 "$prog $opts: runs to its end"
    check_out "$expected" "$prog $opts: the values the host computes"
  done
}

compile_and_run bytes "$BYTES_VALUES" char
compile_and_run words "$WORDS_VALUES" int

# The externals of an object are the symbols it uses: the registers of its
# sequences and the functions it calls, none of the other target symbols.
run "$TQCC" -q bytes.c
run "$COFFDUMP" bytes.o
externals=$(printf '%s\n' "$out" | sed -n 's/^Index\[[0-9]*\]= Symbol: _n_name=\([^,]*\), n_value=0x00000000, n_scnum=0,.*/\1/p' | sort | tr '\n' ' ')
for used in FSR1L FSR2L INDF2 PLUSW2 PRODL WREG; do
  check_contains " $externals" " $used " "bytes.o: external $used"
done
for unused in TBLPTRL TABLAT AARGB0 BARGB0 FXD0808U FSR0L PCLATH; do
  case " $externals" in *" $unused "*) fail "bytes.o: $unused is external but not used ($externals)" ;; esac
done

# Linked by tqlink with the register definitions under the example's memories:
# a HEX file an independent reader accepts, and a listing that shows the code.
cp "$TQ_SOURCE/examples/dalvo/app.lkr" .
run "$TQ_BIN/tqlink" /q /o bytes.cof app.lkr bytes.o "$FIXTURES/sfr.o"
check_rc 0 "tqlink links bytes.o with sfr.o"
check_file bytes.hex "bytes.hex"
if command -v srec_info >/dev/null 2>&1; then
  run srec_info bytes.hex -intel
  check_rc 0 "srec_info accepts bytes.hex"
fi
lst=$(cat bytes.lst)
# x = 0x00FF on a banked int; return 0 of a char function (PRODL is 0xFF3).
check_contains "$lst" "x = 0x00FF;" "the listing shows the source"
printf '%s\n' "$lst" | grep -A3 'x = 0x00FF;' | grep -q 'SETF' || fail "listing: SETF for the low byte of x"
printf '%s\n' "$lst" | grep -A3 'x = 0x00FF;' | grep -q 'CLRF' || fail "listing: CLRF for the high byte of x"
printf '%s\n' "$lst" | grep -A1 'return 0;' | grep -q 'CLRF      0xf3,0x0' || fail "listing: CLRF PRODL for return 0"

# The example project: main.c with the library's helper.c, run.
cp "$TQ_SOURCE"/examples/dalvo/*.c .
EXAMPLE_VALUES="counter:2:int ready:1:char tag:1:char limit:2:int _main_result:2:int"
expected=$(host_values "$EXAMPLE_VALUES" int main.c helper.c) || fail "the example: the host cannot compile it"
for opts in "" "-O-"; do
  for src in main helper unused; do
    run "$TQCC" -q $opts "$src.c"
    check_rc 0 "example $src.c $opts: compiles"
    check_no_file "$src.err" "example $src.c $opts: no error file"
  done
  link_fixtures example main.o helper.o
  check_rc 0 "example $opts: links with the run-time fixtures"
  run sim_values "$EXAMPLE_VALUES" example.cof
  check_rc 0 "example $opts: runs to its end"
  check_out "$expected" "example $opts: the values the host computes"
done

finish
