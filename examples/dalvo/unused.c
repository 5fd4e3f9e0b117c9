/* A library routine nothing calls: the linker leaves it out. */
int spare;

void unused(void)
{
    spare = 0x1234;
}
