/* Library routines of the example project, called by main.c. */
extern int counter;
extern char ready;
char tag;

void helper(void)
{
    ready = 1;
}

void store(int value, char mark)
{
    counter = value;
    tag = mark;
}

char level(void)
{
    return 3;
}
