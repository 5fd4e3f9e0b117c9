// Switches of the optimizer's passes, set by the compiler driver's "-O"
// options. Each stores 1 for a non-zero flag, else 0; all start at 1.
#ifndef OPTSETTINGS_H
#define OPTSETTINGS_H

void setUnreachableCodeRemoval(int flag);
int isUnreachableCodeRemoval();
void setCodeStraightening(int flag);
int isCodeStraightening();
void setTailMerging(int flag);
int isTailMerging();
void setBranchOptimization(int flag);
int isBranchOptimization();
void setWregTracking(int flag);
int isWregTracking();

#endif
