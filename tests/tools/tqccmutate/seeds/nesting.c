/* Nesting: blocks, ifs, else-if chains, parentheses on both sides. */
unsigned char g, x;
int y;

void nest(void)
{
    {{{{{{{{{{ g = 1; }}}}}}}}}}
    if (x) if (x > 1) if (x > 2) if (x > 3) if (x > 4) g = 2;
    if (x == 0) g = 0;
    else if (x == 1) g = 1;
    else if (x == 2) g = 4;
    else if (x == 3) g = 9;
    else if (x == 4) g = 16;
    else g = 25;
    /* Grouped from the right: no outer sum can finish before the innermost y + 1, and the whole is
       8 * y + 1, so 2 gives 17. */
    y = y + (y + (y + (y + (y + (y + (y + (y + 1)))))));
    y = ((((((((y + 1) + 2) + 3) + 4) + 5) + 6) + 7) + 8);
    y = (int)-(int)-(int)-(char)y;
    while (x) do { x--; } while (x > 10);
}
