// Option settings of the translation layer (see trnlayer.h).
#include "trnlayer.h"

namespace {

int sNoIntegerPromotion = 1;
// TypeBuilder::finish reads this for a char written without a sign keyword and fixes the answer in
// the type record, so a later change leaves types already built as they are.
int sPlainCharSigned = 1;
int sStringMerging = 1;
uint8_t sDefaultLocalStorage = 102;

} // namespace

void setNoIntegerPromotion(int flag) { sNoIntegerPromotion = flag ? 1 : 0; }
int isNoIntegerPromotion() { return sNoIntegerPromotion; }
void setPlainCharSigned(int flag) { sPlainCharSigned = flag ? 1 : 0; }
int getPlainCharSigned() { return sPlainCharSigned; }
void setStringMerging(int flag) { sStringMerging = flag ? 1 : 0; }
int isStringMerging() { return sStringMerging; }
// Stored unchanged, unlike the flags; a parameter without a storage class takes it.
void setDefaultLocalStorage(uint8_t storage) { sDefaultLocalStorage = storage; }
uint8_t getDefaultLocalStorage() { return sDefaultLocalStorage; }
