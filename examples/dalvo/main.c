/* The example project for the 1D0332 (Dalvo core): main sets a few
   globals, keeps a copy in a local variable, calls into the library
   libhelp.lib (built from helper.c and unused.c) and returns a value.
   scripts/demo.sh compiles, archives and links it. */
void helper(void);
void store(int value, char mark);

int counter;
int limit = 42;
char ready;

int main(void)
{
    int copy;
    char mark = 'M';

    counter = 5;
    copy = limit;
    ready = 0;
    helper();
    store(copy, mark);
    return counter;
}
