/* Comments, line splices and trigraphs. */
int a; // line comment
int b; /* block comment */ int c;
/* a comment
   over several lines */ int d;
int e = 1 + \
    2;
const char *s = "a string with // no comment and /* none */ inside";
char q = '"';
int trigraphs??(2??) = ??< 1, 2 ??>;
long long_name_with_splice_\
continued = 5;
int f = 3 /* inline */ + /* another */ 4;
