// Steps 10 to 12 of an optimizer iteration, while bank and WREG tracking,
// code straightening and tail merging are not built: they change nothing.
#include "optdalvo.h"

void trackBanks(BasicBlock *)
{
}

int straightenCode(BasicBlock *)
{
    return 0;
}

int mergeTails(BasicBlock *)
{
    return 0;
}
