#include "targetfloat.h"

uint32_t ieeeToTargetFloat(uint32_t ieee)
{
    const uint32_t sign = ieee >> 31;
    const uint32_t exponent = (ieee >> 23) & 0xFFu;
    const uint32_t mantissa = ieee & 0x7FFFFFu;
    return (exponent << 24) | (sign << 23) | mantissa;
}
