// Option settings of the translation layer, set by the compiler driver.
#ifndef TRNLAYER_H
#define TRNLAYER_H

#include <cstdint>

// 1 (default): char operands are not promoted to int. "-Oi"/"-Oi+" set 0, "-Oi-" 1.
void setNoIntegerPromotion(int flag);
int isNoIntegerPromotion();
// 1 (default): plain char is signed. "-k" sets 0.
void setPlainCharSigned(int flag);
int getPlainCharSigned();
// 1 (default): equal string literals share one copy. "-Om-" sets 0.
void setStringMerging(int flag);
int isStringMerging();
// Storage class of locals and parameters declared without one: 102 auto
// (default) or 101 static ("-Ol").
void setDefaultLocalStorage(uint8_t storage);
uint8_t getDefaultLocalStorage();

#endif
