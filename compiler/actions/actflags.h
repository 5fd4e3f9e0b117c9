// Names for the 0/1 flags that the grammar's action calls pass
// (gendalvoscript): the actions take them as int32_t.
#ifndef ACTFLAGS_H
#define ACTFLAGS_H

#include <cstdint>

// A step of ++ or --: inc.
constexpr int32_t kDec = 0;
constexpr int32_t kInc = 1;

// The value of a step: the old one (postfix) or the new one (prefix).
constexpr int32_t kPostfix = 0;
constexpr int32_t kPrefix = 1;

// The operands' signedness: isSigned.
constexpr int32_t kUnsigned = 0;
constexpr int32_t kSigned = 1;

#endif
