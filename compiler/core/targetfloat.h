// The target's layout of single-precision floating-point numbers.
#ifndef TARGETFLOAT_H
#define TARGETFLOAT_H

#include <cstdint>

// The same number as an IEEE single (its 32-bit pattern) in the target's
// layout: the 8 exponent bits move to bits 24 to 31, the sign to bit 23, and
// the 23 mantissa bits stay in bits 0 to 22.
uint32_t ieeeToTargetFloat(uint32_t ieee);
// The other way: a float in the target's layout as the IEEE single's pattern.
uint32_t targetFloatToIeee(uint32_t target);

#endif
