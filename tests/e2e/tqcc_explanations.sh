#!/usr/bin/env bash
# What the explanations of tqcc's diagnostics (--help-message) claim and
# advise, checked where a compile shows it: each row compiles a small program
# and names the diagnostics it must draw, by number and nothing else ("-" for
# none, "syntax" for a syntax error). The advice of an explanation is a row
# that must compile clean, a claim that something is not reported is a row
# that draws nothing, and a limit the explanation says an option does not
# lift is a row with that option.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC"

# expected | tqcc options | source (printf %b: \n ends a line)
while IFS='|' read -r expected options source; do
  [ -n "$expected" ] || continue
  printf '%b\n' "$source" > row.c
  rm -f row.o row.err
  # shellcheck disable=SC2086 # no options is no word
  run "$TQCC" -q -w3 $options row.c
  healthy "row.c"
  drawn=$(printf '%s\n' "$out" | sed -n 's/^row\.c:[0-9]*:[A-Za-z]* \[\([0-9]*\)\].*/\1/p' | sort -u | paste -sd' ')
  grep -q '^row\.c:[0-9]*:Error: syntax error' <<< "$out" && drawn="${drawn:+$drawn }syntax"
  [ -n "$drawn" ] || drawn=-
  [ "$drawn" = "$expected" ] || fail "tqcc $options on: $source
  draws: $drawn, expected: $expected
$out"
done <<'ROWS'
1300||void f(void) { unsigned char buf[121]; buf[0] = 1; }
1300|-ls|void f(void) { unsigned char buf[121]; buf[0] = 1; }
-||void f(void) { static unsigned char buf[121]; buf[0] = 1; }
-|-Ol+|void f(void) { unsigned char buf[121]; buf[0] = 1; }
1301||struct big { unsigned char b[121]; };\nunsigned char out;\nvoid f(struct big s) { out = s.b[0]; }
1301|-ls|struct big { unsigned char b[121]; };\nunsigned char out;\nvoid f(struct big s) { out = s.b[0]; }
-||struct big { unsigned char b[121]; };\nunsigned char out;\nvoid f(struct big *s) { out = s->b[0]; }
-||struct big { unsigned char b[121]; };\nunsigned char out;\nvoid f(static struct big s) { out = s.b[0]; }
-|-Ol+|struct big { unsigned char b[121]; };\nunsigned char out;\nvoid f(struct big s) { out = s.b[0]; }
1175|-Ol+|void (*fp)(int a);
-|-Ol+|void (*fp)(auto int a);
1109||int f();\nint f(char c) { return c; }
1109||int f();\nint f(static int a) { return a; }
1109|-Ol+|int f();\nint f(auto int a) { return a; }
-|-Ol+|int f();\nint f(int a) { return a; }
-||int f();\nint f(int a) { return a; }
2053||int f(int x) { if (x) return 1; return; }
-||int f(int x) { if (x) return 1; }
-||#pragma interrupt isr\nvoid isr(void) {}
1211||#pragma interrupt isr
1211||void isr(void) {}\n#pragma interrupt isrr
1018||#pragma interruptlow "isr"\nvoid isr(void) {}
1020||char a, b;\nvoid isr(void) {}\n#pragma interrupt isr save=a b
1106||int v;\n#pragma interrupt v
1202||int v;\nvoid f(void) { v(); }
-||struct s { unsigned char a : 3; unsigned char b : 5; } v = {5, 17};
2055||int a;\nvoid f(void) { if (0) a = 1; else a = 2; }
2056||int a;\nvoid f(void) { if (1) a = 1; else a = 2; }
-||int a;\nvoid f(void) { if (0) a = 1; if (1) a = 2; while (0) a = 3; }
2054||int *g(long *q) { return q; }
1131||int *p; long *q;\nvoid f(void) { p = q; }
2066||char *s = "abc";
-||rom char *s = "abc";
1164||void g(typedef int a);
-||void g(static int a);
-||int arr[2]; int i;\nvoid f(void) { if (arr) i = 1; }
1117||struct s { int a; } v; int i;\nvoid f(void) { if (v) i = 1; }
1152||struct s { int a; } v; int i;\nvoid f(void) { i = (int)v; }
-||struct s { int a; } v;\nvoid f(void) { (void)v; }
syntax||int a;\nvoid f(void) { (char)a = 1; }
1101||int f(void); int a;\nvoid g(void) { f() = a; }
1114||void f(void) { default: ; }
2061||unsigned char c; int a;\nvoid f(void) { a = c << 8; }
-||unsigned char c; int a;\nvoid f(void) { a = (int)c << 8; }
-|-Oi+|unsigned char c; int a;\nvoid f(void) { a = c << 8; }
-||unsigned w[] = L"\\xFFFF";
1068||unsigned w[] = L"\\x10000";
-||char a[] = "\\x41" "B";
-||int arr[];\nint main(void) { arr[0] = 1; return 0; }
1182||void f(void) { int a[]; }
syntax||void f(void) { _asm clrw _endasm }
1255||void f(unsigned char p) { _asm movwf p, 0 _endasm }
3001|-Ol+|void f(unsigned char p) { _asm movwf p, 0 _endasm }
3001||void f(void) { static unsigned char s; _asm movwf s, 1 _endasm }
ROWS
finish
