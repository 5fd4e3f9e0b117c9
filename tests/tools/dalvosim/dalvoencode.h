// Dalvo instruction words for tests, built with the instruction-set table's
// encoder (opcode first, then the operands), and data bytes to set or expect.
#ifndef DALVOENCODE_H
#define DALVOENCODE_H

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "dalvocpu.h"
#include "ltinst.h"
#include "ltinstop.h"

namespace dalvoenc {

using Words = std::vector<std::uint16_t>;

// One word: the opcode, then the operands in order.
inline std::uint16_t op(std::uint8_t id, std::initializer_list<std::uint32_t> operands = {})
{
    std::uint16_t word = 0;
    ltinstSetOpcode(&word, id, CORE_DALVO);
    int index = 0;
    for (std::uint32_t value : operands) {
        if (index == 0)
            ltinstSetOperand0(&word, value, CORE_DALVO);
        else if (index == 1)
            ltinstSetOperand1(&word, value, CORE_DALVO);
        else
            ltinstSetOperand2(&word, value, CORE_DALVO);
        ++index;
    }
    return word;
}

inline std::uint16_t word2(std::uint32_t value) { return op(WORD2, {value}); }

// The two-word instructions; addresses of CALL and GOTO are byte addresses.
inline Words movff(std::uint32_t from, std::uint32_t to) { return {op(MOVFF, {from}), word2(to)}; }
inline Words call(std::uint32_t target, int fast = 0)
{
    return {op(CALL, {(target >> 1) & 0xFF, static_cast<std::uint32_t>(fast)}), word2(target >> 9)};
}
inline Words gotoWords(std::uint32_t target) { return {op(GOTO, {(target >> 1) & 0xFF}), word2(target >> 9)}; }
inline Words lfsr(int n, std::uint32_t literal)
{
    return {op(LFSR, {static_cast<std::uint32_t>(n), literal >> 8}), word2(literal & 0xFF)};
}

// Concatenates words and word groups.
inline Words program(std::initializer_list<Words> parts)
{
    Words all;
    for (const Words &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A case's name as a test name: letters and digits, '_' for the rest.
template <class Info>
std::string testName(const Info &info)
{
    std::string name;
    for (const char *p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

struct Byte {
    std::uint16_t address;
    std::uint8_t value;
};

} // namespace dalvoenc

#endif
