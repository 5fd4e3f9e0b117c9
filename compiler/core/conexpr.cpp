// Folding of constant expressions: the product of two constants.
#include <cstdint>

#include "cerror.h"
#include "const.h"

void const_multiplicative_expr(ConstValue &left, ConstValue &right, int op)
{
    // Any code above FLOAT_TYPE must stop here, since the default case below would multiply it as
    // a 32-bit word.
    if (left.type > FLOAT_TYPE || right.type > FLOAT_TYPE) {
        cerror(100, "Arithmetic type required in const_multiplicative_expr()");
        return;
    }
    // The tree translation folds products only; other operators leave both
    // constants as they are.
    if (op != '*')
        return;
    // Afterwards both codes are equal, so left.type alone picks the case and is the product's
    // type, never widened.
    const_usual_conversion(left, right);
    switch (left.type) {
    case CHAR_TYPE:
    case UCHAR_TYPE:
        // The low byte is the same for signed and unsigned: 200 * 2 = 400 stores 144.
        left.value.bytes[0] = static_cast<uint8_t>(
            static_cast<uint32_t>(left.value.bytes[0]) * right.value.bytes[0]);
        break;
    case INT_TYPE:
    case UINT_TYPE: {
        // Widening to uint32_t avoids signed int overflow, as in 65535 * 65535; 300 * 300 = 90000
        // keeps 24464.
        uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(left.value.int16)) *
                           static_cast<uint16_t>(right.value.int16);
        left.value.int16 = static_cast<int16_t>(static_cast<uint16_t>(product));
        break;
    }
    case FLOAT_TYPE:
        left.value.flt = left.value.flt * right.value.flt;
        break;
    default: {
        // Unsigned arithmetic wraps modulo 2^32. Short long products are not cut to 24 bits here.
        uint32_t product = static_cast<uint32_t>(left.value.int32) *
                           static_cast<uint32_t>(right.value.int32);
        left.value.int32 = static_cast<int32_t>(product);
        break;
    }
    }
}
