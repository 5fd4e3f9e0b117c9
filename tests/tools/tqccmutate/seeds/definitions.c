/* Definitions and declarations of one name: tentative definitions,
   externs, statics in blocks, a function declared and defined. */
int g;
int g = 2;
extern int g;
static int s;
static int s = 4;
int a[];
int a[2] = {1, 2};
extern char e;
int twice(int v);

int twice(int v)
{
    static char c = 1;
    {
        static char c = 2;
        v += c;
    }
    return v * 2 + c + g + s + a[1];
}

char e = 'e';
