// Settings of the code generator (see gensettings.h).
#include "gensettings.h"

namespace {

// Process-wide state: a setting holds for all later code until its setter runs again.
int sLargeStack = 0;
int sUseLfsr = 0;
int32_t sTreeTrace = 0;
int sBankingOptLevel = 2;

} // namespace

void setLargeStack(int flag) { sLargeStack = flag ? 1 : 0; }
int isLargeStack() { return sLargeStack; }
void setUseLfsr(int flag) { sUseLfsr = flag ? 1 : 0; }
int isUseLfsr() { return sUseLfsr; }
// Stored as given, unlike the two flags above, which are reduced to 0 or 1.
void setTreeTrace(int32_t flag) { sTreeTrace = flag; }
int32_t getTreeTrace() { return sTreeTrace; }
void setBankingOptLevel(int level) { sBankingOptLevel = level; }
int getBankingOptLevel() { return sBankingOptLevel; }
