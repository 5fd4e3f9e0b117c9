#!/usr/bin/env bash
# Nesting a user can write, generated 100,000 levels deep (chains that only
# need to pass a limit of 256 a little past it), compiled with a call stack of
# 1 MB: the compiler either follows it without recursion (to its numbered
# error where the code outgrows a limit of its own: 1304 for a statement's
# temporary values) or refuses it with error 1313 naming what nests too
# deeply, and so does tqcpp with its own diagnostics. Rows just inside each limit compile under the same stack.
# Never a crash, an internal error or a sanitizer report; a refused unit
# leaves no object.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"

# gen <n> <awk statements>: the awk program's BEGIN block on the standard
# output, with n given and p(s, k) printing s k times.
gen() {
  awk -v n="$1" 'function p(s, k,   i) { for (i = 0; i < k; i++) printf "%s", s }
                 BEGIN { '"$2"' }'
}

# small_stack <program> [args...]: runs the program with a 1 MB call stack
# (STACK_KB kilobytes when set).
small_stack() {
  run bash -c 'ulimit -s "$0" && exec "$@"' "${STACK_KB:-1024}" "$@"
}

# Each row: name | depth | what tqcc says (nothing: it compiles) | awk
# statements writing the C file. Expressions and statements stand on line 1.
# A sum needs the same few temporaries at any length: 10,000 terms compile
# (their 60,000 instructions fit one section); 100,000 terms after a first
# one whose 2100 levels each hold a value until the levels inside it are
# done pass the temporary data's 4095 bytes.
F='printf "int x, y, a[4]; int g(int b); int f(void) { "'
E='expressions nested too deeply: more than 65535 levels'
S='blocks and statements nested too deeply: more than 65535 levels'
D='nested too deeply: more than 256 levels'
while IFS='|' read -r name depth message program; do
  [ -n "$name" ] || continue
  file=$name.c
  gen "$depth" "$program" > "$file"
  rm -f "$name.o"
  small_stack "$TQCC" -q "$file"
  healthy "$file"
  if [ -z "$message" ]; then
    check_rc 0 "$file"
    [ -z "$out" ] || fail "$file: $out"
    check_file "$name.o" "$file: the object"
  else
    check_rc 1 "$file"
    check_out "$file:$message" "$file"
    check_no_file "$name.o" "$file: no object"
  fi
  rm -f "$file" "$name.err"
done <<EOF
parentheses|100000||$F; printf "return "; p("(", n); printf "x"; p(")", n); print "; }"
unary_minus|100000|1:Error [1313] $E|$F; printf "return "; p("- ", n); print "x; }"
logical_not|100000|1:Error [1313] $E|$F; printf "return "; p("!", n); print "x; }"
casts|100000|1:Error [1313] $E|$F; printf "return "; p("(int)", n); print "x; }"
casts_inside|65500||$F; printf "return "; p("(int)", n); print "x; }"
sizeof|100000|1:Error [1313] $E|$F; printf "return "; p("sizeof ", n); print "x; }"
conditional_chain|100000|1:Error [1313] $E|$F; printf "return "; p("y ? 1 : ", n); print "0; }"
conditional_middle|100000|1:Error [1313] $E|$F; printf "return "; p("y ? (", n); printf "1"; p(") : 0", n); print "; }"
calls_under_sizeof_inside|65000||printf "int g(int b); char s[sizeof("; p("g(", n); printf "1"; p(")", n); print ")];"
calls|100000|1:Error [1313] $E|$F; printf "return "; p("g(", n); printf "1"; p(")", n); print "; }"
comma_chain|100000||$F; printf "return (x"; p(", x", n); print "); }"
sum_chain_inside|10000||$F; printf "return x"; p(" + x", n); print "; }"
sum_chain|100000|1:Error [1304] expression too complex: its temporary values need more than 4095 bytes|$F; printf "return "; p("(x << y) + (", 2100); printf "1"; p(")", 2100); p(" + x", n); print "; }"
constant_chain|100000||printf "int v = 1"; p(" + 0", n); print ";"
assignments|100000|1:Error [1313] $E|$F; p("x = ", n); print "1; return x; }"
subscripts|100000|1:Error [1313] $E|$F; printf "return "; p("a[", n); printf "0"; p("]", n); print "; }"
blocks|100000|1:Error [1313] $S|$F; p("{", n); printf "x = 1;"; p("}", n); print " return 0; }"
ifs|100000|1:Error [1313] $S|$F; p("if (x) ", n); print "y = 1; return 0; }"
else_ifs|100000|1:Error [1313] $S|$F; p("if (x) y = 1; else ", n); print "y = 2; return 0; }"
whiles|100000|1:Error [1313] $S|$F; p("while (x) ", n); print "y = 1; return 0; }"
fors|100000|1:Error [1313] $S|$F; p("for (;x;) ", n); print "y = 1; return 0; }"
dos|100000|1:Error [1313] $S|$F; p("do ", n); printf "y = 1;"; p(" while (x);", n); print " return 0; }"
switches|100000|1:Error [1313] $S|$F; p("switch (x) ", n); print "y = 1; return 0; }"
labels|100000|1:Error [1313] $S|$F; for (i = 0; i < n; i++) printf "l%d: ", i; print "y = 1; return 0; }"
initializer_braces|100000|1:Error [1313] initializer braces nested too deeply: more than 65535 levels|printf "int v = "; p("{", n); printf "1"; p("}", n); print ";"
pointer_declarators|100000|1:Error [1313] declarators $D|printf "int "; p("*", n); print "q;"
pointer_declarators_inside|256||printf "int "; p("*", n); print "q;"
array_declarators|100000|1:Error [1313] declarators $D|printf "char a"; p("[1]", n); print ";"
array_declarators_inside|256||printf "char a"; p("[1]", n); print " = "; p("{", n); printf "1"; p("}", n); print ";"
function_declarators|100000|1:Error [1313] declarators $D|printf "int "; p("(*", n); printf "v"; p(")(void)", n); print ";"
type_name_declarators|100000|1:Error [1313] declarators $D|printf "int n = sizeof(int "; p("*", n); print ");"
typedef_chain|300|258:Error [1313] declarators $D|print "typedef int T0;"; for (i = 1; i < n; i++) printf "typedef T%d *T%d;\n", i - 1, i
parameters|100000|1:Error [1313] parameter declarations $D|printf "void v("; p("void (*)(", n); printf "void"; p(")", n); print ");"
parameters_inside|256||printf "void v("; p("void (*)(", n); printf "void"; p(")", n); print ");"
structures|100000|1:Error [1313] structures and unions $D|for (i = 0; i < n; i++) printf "struct s%d { ", i; printf "int m;"; p(" } m;", n - 1); print " } v;"
structures_inside|256||p("struct { ", n); printf "int m;"; p(" } m;", n - 1); print " } v;"
unions|100000|1:Error [1313] structures and unions $D|p("union { ", n); printf "int m;"; p(" } m;", n - 1); print " } v;"
named_structures|300|257:Error [1313] structures and unions $D|print "struct s0 { char m; };"; for (i = 1; i < n; i++) printf "struct s%d { struct s%d m; char c; };\n", i, i - 1; printf "struct s%d v;\n", n - 1
named_structures_inside|256||print "struct s0 { char m; };"; for (i = 1; i < n; i++) printf "struct s%d { struct s%d m; char c; };\n", i, i - 1; printf "struct s%d v = {0}, w;\nvoid f(void) { v = w; v.m.c = 1; }\n", n - 1
type_names_in_sizes|100000|1:Error [1313] declarations $D|printf "char a["; p("sizeof(char[", n); printf "1"; p("])", n); print "];"
type_names_in_sizes_inside|256||printf "char a["; p("sizeof(char[", n); printf "1"; p("])", n); print "];"
EOF

# 1313 ends the compilation: suppressed, it still shows and fails it.
gen 300 'printf "int "; p("*", n); print "q;"' > suppressed.c
small_stack "$TQCC" -q -nw1313 suppressed.c
check_rc 1 "suppressed 1313"
check_out "suppressed.c:1:Error [1313] declarators $D" "suppressed 1313"
check_no_file suppressed.o "suppressed 1313: no object"

# tqcpp: nested conditionals are followed without recursion; parentheses in
# #if, calls nested in macro arguments and self-inclusion end in their
# diagnostics. An #if expression is evaluated with a stack of its own: its
# rows run with a call stack of 128 KB, a small part of which it uses.
while IFS='|' read -r name depth stack status message program; do
  [ -n "$name" ] || continue
  gen "$depth" "$program" > in.c
  STACK_KB=$stack small_stack "$TQ_BIN/tqcpp" in.c -o out.i
  healthy "tqcpp $name"
  check_rc "$status" "tqcpp $name"
  [ -z "$message" ] || check_contains "$err" "$message" "tqcpp $name"
  [ -n "$message" ] || [ -z "$err" ] || fail "tqcpp $name: $err"
  check_file out.i "tqcpp $name: the output"
  rm -f in.c out.i
done <<'EOF'
conditionals|100000|1024|0||p("#if 1\n", n); print "int x;"; p("#endif\n", n)
skipped_conditionals|100000|1024|0||print "#if 0"; p("#if 1\n", n); print "int x;"; p("#endif\n", n); print "#endif"
parentheses_in_if|100000|128|1|in.c:1: expression too deeply nested|printf "#if "; p("(", n); printf "1"; p(")", n); print "\nint x;\n#endif"
parentheses_in_if_inside|255|128|0||printf "#if "; p("(", n); printf "1"; p(")", n); print "\nint x;\n#endif"
unary_chain_in_if|100000|128|1|in.c:1: expression too deeply nested|printf "#if "; p("- ", n); print "1\nint x;\n#endif"
conditional_chain_in_if|100000|128|1|in.c:1: expression too deeply nested|printf "#if "; p("1 ? 1 : ", n); print "0\nint x;\n#endif"
operators_in_if|10000|128|1|in.c:1: expression too deeply nested|printf "#if "; p("1 || 1 && 1 | 1 ^ 1 & 1 == 1 < 1 << 1 + 1 * -(", n); printf "1"; p(")", n); print "\nint x;\n#endif"
macro_calls|100000|1024|1|in.c:2: parentheses nested more than 4096 levels deep in the arguments of macro 'f'|print "#define f(a) (a + 1)"; printf "int x = "; p("f(", n); printf "1"; p(")", n); print ";"
macro_calls_inside|4000|1024|0||print "#define f(a) (a + 1)"; printf "int x = "; p("f(", n); printf "1"; p(")", n); print ";"
variadic_macro_calls|100000|1024|1|in.c:2: parentheses nested more than 4096 levels deep in the arguments of macro 'v'|print "#define v(...) __VA_ARGS__"; printf "int x = "; p("v(", n); printf "1"; p(")", n); print ";"
self_inclusion|1|1024|1|#include nested more than 200 levels deep|print "#include \"in.c\""
EOF

finish
