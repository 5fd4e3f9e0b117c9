#!/usr/bin/env bash
# The compiler's translation of assignments, member access, calls,
# declarations with their frames and initialisers, through the real
# preprocessor and parser: the diagnostics users see and the -x trees.
. "$(dirname "$0")/tqcclib.sh"
need "$TQCC" "$TQ_BIN/tqcpp"

# compile <file> [options...]: runs tqcc quietly; fails on a crash or an
# internal error, which no input may cause.
compile() {
  local file=$1
  shift
  run "$TQCC" -q "$@" "$file"
  case "$out$err" in
    *"Assertion"* | *"Sanitizer"* | *"-internal-"*) fail "$file: internal failure: $out $err" ;;
  esac
  [ "$rc" -lt 128 ] || fail "$file: ended by a signal (status $rc)"
}

# expect <file> <text> <times>: the diagnostic text shows that many times.
expect() {
  local n
  n=$(printf '%s\n' "$out" | grep -cF -- "$2")
  [ "$n" -eq "$3" ] || fail "$1: '$2' shown $n times, expected $3:
$out"
}

# dumped <file> <operation> <times>: the -x tree dump shows the operation on
# that many lines (the reduction's trace that follows the dump names the
# rules, "stmt: I_INITX(pstk)", and is not counted).
dumped() {
  local n
  n=$(printf '%s\n' "$out" | grep -cE -- "^ *[0-9]+: +$2")
  [ "$n" -eq "$3" ] || fail "$1: '$2' dumped $n times, expected $3:
$out"
}

# translation_clean <file>: no error but those of code generation, which may
# refuse a construct that no rule covers (1190) or a division by
# the constant 0 (1104).
translation_clean() {
  local n
  n=$(printf '%s\n' "$out" | grep -F -- "Error" | grep -vF -- "Error [1190]" | grep -cvF -- "Error [1104]")
  [ "$n" -eq 0 ] || fail "$1: $n errors of the translation:
$out"
}

# A call of an undeclared function declares it and warns.
printf 'int main(void)\n{\n    return g(1);\n}\n' > undeclared.c
compile undeclared.c
expect undeclared.c "undeclared.c:3:Warning [2058] call of function without prototype" 1

# Each argument beyond a prototype's parameters.
cat > extra.c <<'EOF'
int f(int a);
int h(void)
{
    return f(1, 2, 3);
}
EOF
compile extra.c
expect extra.c "Error [1204] too many arguments in function call" 2
check_rc 2 "two errors"

# Member access, division by zero and qualifiers.
cat > access.c <<'EOF'
struct point { int x; int y; };
struct point origin;
struct point *here = &origin;
const char *message;
char *buffer;
int total;

void work(void)
{
    total = here.y;
    total = origin->x;
    total /= 0;
    message = buffer;
    buffer = message;
}
EOF
compile access.c
expect access.c "access.c:10:Warning [2062] '->' operator expected, not '.'" 1
expect access.c "access.c:11:Warning [2063] '.' operator expected, not '->'" 1
expect access.c "Warning [2071] possible division by zero in a constant expression" 1
# The code generator refuses the division itself.
expect access.c "access.c:12:Error [1104] division by zero in constant expression" 1
# A const char * stored into a char * warns (the const is lost); the other way
# round does not.
expect access.c "Warning [2066] type qualifier mismatch in assignment" 1
translation_clean access.c

# Initialisers that do not fit their object.
cat > init.c <<'EOF'
char s[1] = "ab";
static int i = {1, 2};
int k = {{1}};
int ok[4] = {1, 2};
EOF
compile init.c
expect init.c "Error [1217] initializer string too long" 1
expect init.c "Error [1218] extraneous intializer values" 2
check_rc 3 "three errors"

# The frame of a function's locals holds 120 bytes.
cat > frame.c <<'EOF'
void deep(void)
{
    char a[100];
    char b[20];
    char c;
    long d;
    a[0] = b[0] = c = 1;
    d = 0;
}
EOF
compile frame.c
expect frame.c "Error [1300] stack frame too large" 2

# Automatic objects: an array gets its given values and a copy of zeros; a
# structure with bit-fields gets each member assigned.
cat > automatic.c <<'EOF'
struct flags { unsigned a : 3; unsigned b : 5; char c; };
int sink;
void fill(void)
{
    int a[3] = {1};
    struct flags f = {1, 2, 3};
    struct flags g = {1};
    char text[8] = "abc";
    sink = a[0] + f.c + g.b + text[1];
}
EOF
compile automatic.c -x
translation_clean automatic.c
expect automatic.c "Warning" 0
dumped automatic.c "I_INITX" 3
dumped automatic.c "I_BITFRAM16" 5

# With static locals, parameters are passed through their aliases "#g:n":
# the caller assigns to the alias and pushes nothing.
cat > statics.c <<'EOF'
void g(char a, int b)
{
    a = (char)b;
}
void h(void)
{
    g(1, 2);
}
EOF
compile statics.c -Ol -x
translation_clean statics.c
expect statics.c "I_DECL(#g:1)" 1
expect statics.c "I_IDRAM16(#g:1)" 1
dumped statics.c "I_ARGNOP" 2

# Refused operands: each error once, and nothing of the refused trees is
# left behind (the sanitizer build reports any leak).
cat > refused.c <<'EOF'
struct pair { int a; int b; } pair, *pp;
struct later;
extern struct later *lp;
int x, *ip, table[4];
float f;
void v(void);
int two(int a, int b);
void refused(void)
{
    int y = pair;
    struct pair q = 5;
    int z[2] = "ab";
    static int s = x;
    ip = f;
    x = x ? pair : 3;
    x = pair[1];
    x = x.a;
    x = pair.c;
    x = lp->a;
    x = x(1);
    x = two(pair, 2);
    x = two(1, v());
    ip *= 2;
    f %= 2;
    x <<= f;
}
EOF
compile refused.c
for n in 1131 1213 1216 1214 1127 1129 1151 1205 1207 1202 1146 1134 1135 1136; do
  printf '%s\n' "$out" | grep -qF "Error [$n]" || fail "refused.c: no error $n: $out"
done
[ "$rc" -ge 16 ] || fail "refused.c: only $rc errors: $out"

# Equal string literals share one copy unless -Om- asks for one each.
cat > strings.c <<'EOF'
rom const char *first = "same";
rom const char *second = "same";
EOF
compile strings.c -x
expect strings.c "I_DECL(#string_" 1
compile strings.c -x -Om-
expect strings.c "I_DECL(#string_" 2

finish
