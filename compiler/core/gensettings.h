// Settings of the code generator, set by the compiler driver's options.
#ifndef GENSETTINGS_H
#define GENSETTINGS_H

#include <cstdint>

// "-ls": the software stack may cross data-memory banks. Stores 1 for a
// non-zero flag, else 0; initially 0.
void setLargeStack(int flag);
int isLargeStack();
// "-lfsr": load file-select registers with LFSR. 1 / 0, initially 0.
void setUseLfsr(int flag);
int isUseLfsr();
// "-x": dump every p-code tree after translation and trace the reduction.
void setTreeTrace(int32_t flag);
int32_t getTreeTrace();
// "-On0".."-On2": level of the banking optimizer, initially 2.
void setBankingOptLevel(int level);
int getBankingOptLevel();

#endif
