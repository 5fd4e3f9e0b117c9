/* A long switch and a chain of tests that jump out: the shapes whose
   tail merging once took cubic time. */
unsigned char g;

void pick(unsigned char i)
{
    switch (i) {
    case 0: g = 0; break;
    case 1: g = 1; break;
    case 2: g = 2; break;
    case 3: g = 3; break;
    case 4: g = 4; break;
    case 5: g = 5; break;
    case 6: g = 6; break;
    case 7: g = 7; break;
    case 8: g = 8; break;
    case 9: g = 9; break;
    case 10: g = 10; break;
    case 11: g = 11; break;
    case 200: g = 12; break;
    default: g = 255; break;
    }
}

void chain(unsigned char x)
{
    if (x == 0) { g = 0; goto out; }
    if (x == 1) { g = 1; goto out; }
    if (x == 2) { g = 2; goto out; }
    if (x == 3) { g = 3; goto out; }
    if (x == 4) { g = 4; goto out; }
    g = 5;
out:
    g++;
}
