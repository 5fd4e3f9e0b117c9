void helper(void);
int counter;
int limit = 42;
void main(void)
{
    counter = 5;
    helper();
    for (;;)
        ;
}
