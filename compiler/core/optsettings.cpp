// Switches of the optimizer's passes (see optsettings.h).
#include "optsettings.h"

namespace {

// Internal linkage leaves the setters below as the only way to change these, so a getter answers 0
// or 1 whatever flag was passed: setTailMerging(-4) stores 1, setTailMerging(0) stores 0. A
// setting lasts until its setter is called again.
int sUnreachableCodeRemoval = 1;
int sCodeStraightening = 1;
int sTailMerging = 1;
int sBranchOptimization = 1;
int sWregTracking = 1;

} // namespace

void setUnreachableCodeRemoval(int flag) { sUnreachableCodeRemoval = flag ? 1 : 0; }
int isUnreachableCodeRemoval() { return sUnreachableCodeRemoval; }
void setCodeStraightening(int flag) { sCodeStraightening = flag ? 1 : 0; }
int isCodeStraightening() { return sCodeStraightening; }
void setTailMerging(int flag) { sTailMerging = flag ? 1 : 0; }
int isTailMerging() { return sTailMerging; }
void setBranchOptimization(int flag) { sBranchOptimization = flag ? 1 : 0; }
int isBranchOptimization() { return sBranchOptimization; }
void setWregTracking(int flag) { sWregTracking = flag ? 1 : 0; }
int isWregTracking() { return sWregTracking; }
