/*
 * Rearranges bit fields without arithmetic, so each function exactly undoes the other, even for
 * NaNs.
 */
#include "targetfloat.h"

uint32_t ieeeToTargetFloat(uint32_t ieee)
{
    const uint32_t sign = ieee >> 31;
    const uint32_t exponent = (ieee >> 23) & 0xFFu;
    const uint32_t mantissa = ieee & 0x7FFFFFu;
    // For example, -1.0 is 0xBF800000, with exponent 0x7F, and becomes 0x7F800000.
    return (exponent << 24) | (sign << 23) | mantissa;
}

uint32_t targetFloatToIeee(uint32_t target)
{
    const uint32_t exponent = target >> 24;
    const uint32_t sign = (target >> 23) & 1u;
    return (sign << 31) | (exponent << 23) | (target & 0x7FFFFFu);
}
