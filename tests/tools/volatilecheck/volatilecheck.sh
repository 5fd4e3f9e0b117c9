#!/usr/bin/env bash
# volatilecheck: the reads and writes of volatile objects in register idioms,
# counted in the simulator against what C asks.
#
#   volatilecheck.sh [-b BUILD] [-k DIR] [-l] [-q] [OPTIONS...]
#
# Builds one C program from the tables beside this script (objects.tab: the
# volatile objects, registers by name, banked and near globals, objects
# through pointers, in every width; idioms.tab: the statements, each with
# the reads and writes of the object that C asks), compiles it with tqcc
# under each option set (each argument is one set of tqcc options, "" the
# defaults; without arguments the sets of kOptionSets below), links it with
# the test device's stand-ins and a register object that adds the idioms'
# registers, and runs it in dalvosim with every byte of every volatile object
# watched (each read and write by an instruction logged) and stepping by one
# on every read (a second read shows in the value). Each idiom is marked by
# two volatile writes before it; the log between two marks is the idiom's.
#
# Reports every idiom whose object was read or written another number of
# times than C asks (any byte), every object an idiom touched that it does
# not name, and every check that failed, with the option set. -l lists the
# program and the expected counts and runs nothing; -k DIR keeps the
# program, the objects and the logs; -q prints only the faults and the
# last line. Exit 0 when every count and check holds, 1 otherwise, 2 for a
# bad command line or a missing program.
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=build
keep=
list=0
quiet=0
while getopts "b:k:lq" flag; do
  case $flag in
    b) build=$OPTARG ;;
    k) keep=$OPTARG ;;
    l) list=1 ;;
    q) quiet=1 ;;
    *) echo "usage: volatilecheck.sh [-b BUILD] [-k DIR] [-l] [-q] [OPTIONS...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# Both typings and every optimizer switch, one at a time and together.
kOptionSets=("" "-Oi+" "-O-" "-O- -Oi+" "-On0" "-On1" "-Ow-" "-Ob-" "-Os- -Ot-" "-Ou-" "-Ol+" "-Oa+"
  "-ls" "-k" "-ml -Oi+" "-Ol+ -Oi+ -On1")
if [ $# -gt 0 ]; then
  sets=("$@")
else
  sets=("${kOptionSets[@]}")
fi

# Absolute paths: the compiler runs in a folder of its own per option set.
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$PWD/$1" ;; esac; }
build=$(absolute "$build")
tqcc=${TQ_BIN:-$build/bin}/tqcc
tqlink=${TQ_BIN:-$build/bin}/_tqlink
testbin=${TQ_TESTBIN:-$build/testbin}
runtime=$(dirname "${TQ_BIN:-$build/bin}")/runtime
src=${TQ_SOURCE:-$here/../../..}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- the programs and their expectations -----------------------------------

# The idioms of all objects pass the test device's 32 KB of program memory:
# idioms1.c to idioms4.c (8, 16, 24, 32 bits), idioms5.c (bit-fields) and
# from idioms6.c on those that objects.tab names (its PROGRAM column), each
# a function per object; "programs": their count; idioms.expect: a line
# per idiom, "PROGRAM N WATCHED SIZE READS WRITES STATEMENT", N its mark.
awk -F'::' -v objects="$here/objects.tab" -v work="$work" -v expect="$work/idioms.expect" '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
# The text with every placeholder letter that stands alone (no letter,
# digit or underscore beside it) replaced.
function fill(text, o,   out, i, c, before, after) {
  out = ""
  for (i = 1; i <= length(text); ++i) {
    c = substr(text, i, 1)
    before = i > 1 ? substr(text, i - 1, 1) : " "
    after = substr(text, i + 1, 1)
    if (c ~ /[VBXYT]/ && before !~ /[A-Za-z0-9_]/ && after !~ /[A-Za-z0-9_]/) {
      if (c == "V") c = "(" lv[o] ")"
      else if (c == "B") c = lv[o]
      else if (c == "X") c = "x_" o
      else if (c == "Y") c = "y_" o
      else c = ty[o]
    }
    out = out c
  }
  return out
}
function head(csrc) {
  print "/* Register idioms of volatilecheck.sh: a function per object. */" > csrc
  print "typedef union {" > csrc
  print "    struct { unsigned T0PS:3; unsigned PSA:1; unsigned MID:2; signed SG:1; unsigned TMR0ON:1; };" > csrc
  print "    struct { unsigned FULL:8; };" > csrc
  print "    unsigned char byte;" > csrc
  print "} bits_t;" > csrc
  print "extern volatile near unsigned char PORTB;" > csrc
  print "extern volatile near unsigned int TMR1;" > csrc
  print "extern volatile near bits_t T0CONbits;" > csrc
  # g8 and g16 lie in a bank, or in the access bank with -Oa+; the others
  # in a section of banks (the access bank is too small for all), where
  # -Oa+ asks for far.
  print "volatile unsigned char g8;" > csrc
  print "volatile int g16;" > csrc
  print "#pragma udata bankvars" > csrc
  print "far volatile unsigned char t8, *far p8;" > csrc
  print "far volatile unsigned int t16, *far p16;" > csrc
  print "far volatile unsigned short long g24, t24, *far p24;" > csrc
  print "far volatile unsigned long g32, t32, *far p32;" > csrc
  print "far volatile bits_t gb, tb, *far pb;" > csrc
  # Pointers to the near objects below (their own indirections).
  print "near volatile signed char *far q8;" > csrc
  print "near volatile unsigned int *far q16;" > csrc
  print "near volatile short long *far q24;" > csrc
  print "near volatile long *far q32;" > csrc
  print "far unsigned int fails, bad;" > csrc
  print "#pragma udata" > csrc
  print "#pragma udata access nearvars" > csrc
  print "near volatile signed char n8;" > csrc
  print "near volatile unsigned int n16;" > csrc
  print "near volatile short long n24;" > csrc
  print "near volatile long n32;" > csrc
  print "near volatile bits_t nb;" > csrc
  print "#pragma udata" > csrc
  print "volatile unsigned char marklo, markhi;" > csrc
  print "#define I(n) markhi = (unsigned char)((n) >> 8); marklo = (unsigned char)(n);" > csrc
  print "#define C(n, e) markhi = 0; marklo = 0; if (!(e)) { if (!bad) bad = (n); ++fails; }" > csrc
}
BEGIN {
  while ((getline line < objects) > 0) {
    if (line ~ /^[ \t]*(#|$)/) continue
    split(line, f, "|")
    ++n; kind[n] = trim(f[1]); lv[n] = trim(f[2]); watched[n] = trim(f[3]); size[n] = trim(f[4]); ty[n] = trim(f[5])
    prog[n] = kind[n] == "int8" ? 1 : kind[n] == "int16" ? 2 : kind[n] == "int24" ? 3 : kind[n] == "int32" ? 4 : 5
    if (trim(f[6]) != "") prog[n] = trim(f[6]) + 0
    if (prog[n] > programs) programs = prog[n]
  }
}
/^[ \t]*(#|$)/ { next }
{
  ++m; ikind[m] = trim($1); text[m] = trim($2); counts[m] = trim($3); check[m] = trim($4)
}
END {
  id = 0
  print programs > (work "/programs")
  for (k = 1; k <= programs; ++k) {
    csrc = work "/idioms" k ".c"
    head(csrc)
    for (o = 1; o <= n; ++o) {
      if (prog[o] != k) continue
      family = kind[o] == "bits" ? "bits" : "int"
      print "#pragma udata bankvars" > csrc
      print "far " ty[o] " x_" o ", y_" o ";" > csrc
      print "#pragma udata" > csrc
      print "#pragma code object" o > csrc
      print "void object" o "(void)" > csrc
      print "{" > csrc
      for (i = 1; i <= m; ++i) {
        if (ikind[i] != family) continue
        ++id
        split(counts[i], rw, " ")
        print k, id, watched[o], size[o], rw[1], rw[2], fill(text[i], o) > expect
        print "    y_" o " = 2; x_" o " = 0;" > csrc
        print "    I(" id ") " fill(text[i], o) > csrc
        if (check[i] != "")
          print "    C(" id ", " fill(check[i], o) ")" > csrc
      }
      print "}" > csrc
    }
    print "#pragma code" > csrc
    print "int main(void)" > csrc
    print "{" > csrc
    print "    p8 = &t8; p16 = &t16; p24 = &t24; p32 = &t32; pb = &tb;" > csrc
    print "    q8 = &n8; q16 = &n16; q24 = &n24; q32 = &n32;" > csrc
    for (o = 1; o <= n; ++o)
      if (prog[o] == k)
        print "    object" o "();" > csrc
    print "    markhi = 0; marklo = 0;" > csrc
    print "    return 0;" > csrc
    print "}" > csrc
    close(csrc)
  }
}' "$here/idioms.tab"

# The watched objects, each once: the simulator's watch and step options.
watch_args=(--watch marklo:1 --watch markhi:1)
while read -r name size; do
  watch_args+=(--watch "$name:$size" --step-on-read "$name:$size")
done < <(awk '{ print $3, $4 }' "$work/idioms.expect" | sort -u)

if [ "$list" = 1 ]; then
  for k in $(seq 1 "$(cat "$work/programs")"); do cat "$work/idioms$k.c"; done
  echo "--- expected: program mark watched size reads writes statement"
  cat "$work/idioms.expect"
  exit 0
fi

for tool in "$tqcc" "$tqlink" "$testbin/coffgen" "$testbin/dalvosim"; do
  [ -x "$tool" ] || { echo "volatilecheck: not built: $tool" >&2; exit 2; }
done
for fixture in dalvo_test.lkr startup.o mathlib.o; do
  [ -f "$runtime/$fixture" ] || { echo "volatilecheck: not built: $runtime/$fixture" >&2; exit 2; }
done

# The registers of the idioms, two names at one address as a register
# description gives them (the byte and its bits).
{
  cat "$src/examples/dalvo/sfr.desc"
  echo "symbol PORTB     section=.registers value=0xF81 class=C_EXT"
  echo "symbol PORTBbits section=.registers value=0xF81 class=C_EXT"
  echo "symbol TMR1      section=.registers value=0xFCE class=C_EXT"
  echo "symbol T0CON     section=.registers value=0xFD5 class=C_EXT"
  echo "symbol T0CONbits section=.registers value=0xFD5 class=C_EXT"
} > "$work/regs.desc"
if ! "$testbin/coffgen" "$work/regs.desc" "$work/regs.o" > "$work/coffgen.log" 2>&1; then
  echo "volatilecheck: the register object: $(cat "$work/coffgen.log")" >&2
  exit 2
fi

# ---- one run per option set and program -----------------------------------

# count PROGRAM OPTIONS < LOG: the faults of one run, one line each; the
# last line their number.
count() {
  awk -v program="$1" -v options="$2" -v expect="$work/idioms.expect" '
    function hex(s,   v, i) {
      v = 0
      s = tolower(substr(s, 3))
      for (i = 1; i <= length(s); ++i)
        v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return v
    }
    BEGIN {
      while ((getline line < expect) > 0) {
        split(line, f, " ")
        if (f[1] != program) continue
        id = f[2]; ids[++nids] = id; obj[id] = f[3]; size[id] = f[4]; r[id] = f[5]; w[id] = f[6]
        sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", line); text[id] = line
      }
    }
    # "read NAME[+N] 0xVV at 0xPPPPPP", "write ...": the marks start idioms.
    $1 == "write" && $2 == "markhi" { hi = hex($3); next }
    $1 == "write" && $2 == "marklo" { seg = hi * 256 + hex($3); next }
    ($1 == "read" || $1 == "write") && seg != 0 {
      name = $2; byte = 0
      if (index(name, "+") > 0) { byte = substr(name, index(name, "+") + 1); name = substr(name, 1, index(name, "+") - 1) }
      if (name != obj[seg]) { other[seg] = other[seg] " " $1 " " $2; next }
      count[seg, byte, $1]++
      next
    }
    # "fails = N (0xNNNN)"
    $1 == "fails" { failed = $3 + 0 }
    $1 == "bad" { firstBad = $3 + 0 }
    END {
      bad = 0
      for (j = 1; j <= nids; ++j) {
        id = ids[j]
        for (b = 0; b < size[id]; ++b) {
          gotR = count[id, b, "read"] + 0; gotW = count[id, b, "write"] + 0
          if (index("," r[id] ",", "," gotR ",") == 0 || index("," w[id] ",", "," gotW ",") == 0) {
            printf "[%s] idiom %d `%s`: %s%s read %d, written %d times; C asks %s and %s\n", options, id, text[id], obj[id], b ? "+" b : "", gotR, gotW, r[id], w[id]
            ++bad
          }
        }
        if (other[id] != "") { printf "[%s] idiom %d `%s`: touches what it does not name:%s\n", options, id, text[id], other[id]; ++bad }
      }
      if (failed != 0) { printf "[%s] %d checks of the values failed, the first at idiom %d\n", options, failed, firstBad; ++bad }
      print bad
    }'
}

faults=0
runs=0
for options in "${sets[@]}"; do
  tag=$(printf '%s' "${options:-defaults}" | tr -c 'A-Za-z0-9+-' '_')
  dir=$work/$tag
  mkdir -p "$dir"
  found=0
  for k in $(seq 1 "$(cat "$work/programs")"); do
    cp "$work/idioms$k.c" "$dir/"
    # shellcheck disable=SC2086 # one word per option
    if ! (cd "$dir" && "$tqcc" -q $options "idioms$k.c" > "compile$k.log" 2>&1); then
      echo "[$options] idioms$k.c does not compile:"; sed 's/^/    /' "$dir/compile$k.log" | head -20
      found=$((found + 1)); continue
    fi
    if ! "$tqlink" /o "$dir/idioms$k.cof" "$runtime/dalvo_test.lkr" "$runtime/startup.o" "$runtime/mathlib.o" \
        "$work/regs.o" "$dir/idioms$k.o" > "$dir/link$k.log" 2>&1; then
      echo "[$options] idioms$k.o does not link:"; sed 's/^/    /' "$dir/link$k.log" | head -20
      found=$((found + 1)); continue
    fi
    "$testbin/dalvosim" "${watch_args[@]}" --print fails:2 --print bad:2 "$dir/idioms$k.cof" > "$dir/run$k.log" 2>&1
    status=$?
    if [ $status -ne 0 ]; then
      echo "[$options] idioms$k.cof ended with status $status:"; tail -5 "$dir/run$k.log" | sed 's/^/    /'
      found=$((found + 1)); continue
    fi
    runs=$((runs + 1))
    count "$k" "$options" < "$dir/run$k.log" > "$dir/faults$k"
    sed '$d' "$dir/faults$k"
    found=$((found + $(tail -1 "$dir/faults$k")))
  done
  faults=$((faults + found))
  [ "$quiet" = 1 ] || echo "[$options] $(wc -l < "$work/idioms.expect") idioms, $found faults"
done

if [ -n "$keep" ]; then
  mkdir -p "$keep" && cp -r "$work"/. "$keep"/
fi
echo "volatilecheck: ${#sets[@]} option sets, $runs programs run, $faults faults"
[ "$faults" -eq 0 ]
