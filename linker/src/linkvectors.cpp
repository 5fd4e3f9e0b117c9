// The jumps on the ways of the interrupt vectors (see linkvectors.h).
#include "linkvectors.h"

#include "linker.h"
#include "linkview.h"
#include "ltinst.h"
#include "ltinstop.h"

namespace {

// An instruction that leaves the way unless a skip stands before it.
bool isExit(std::uint8_t opcode)
{
    return opcode == GOTO || opcode == BRA || opcode == CALL || opcode == RCALL || opcode == RETURN ||
           opcode == RETFIE || opcode == RESET;
}

} // namespace

// Walks each input's absolute code sections once per vector and fills cJumps, which vectorOf then
// looks up. Sections without STYP_ABS or without a memory are passed over.
VectorJumps::VectorJumps(const LinkView &view, const Linker &linker)
{
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        const Coff &input = view.input(b);
        for (const std::string &section : view.codeSections(b)) {
            const auto header = input.cScnHdr.find(section);
            const auto memory = linker.cScnMem.find(section);
            if (header == input.cScnHdr.end() || (header->second.s_flags & STYP_ABS) == 0 ||
                memory == linker.cScnMem.end())
                continue;
            const Data &data = input.cRawData.at(section);
            // Where this input's own part was loaded, so follow can turn a vector's address into
            // an offset in the raw bytes.
            const std::uint32_t start = memory->second->loadStart(linker.inputKey(b), section);
            for (const std::uint32_t vector : {kHighVector, kLowVector})
                follow(b, section, data.ptr(), data.size(), start, vector);
        }
    }
}

void VectorJumps::follow(std::size_t input, const std::string &section, const unsigned char *bytes,
                         std::uint32_t size, std::uint32_t start, std::uint32_t vector)
{
    // Program words take two bytes, so an odd distance would decode across two words. With a
    // section loaded at 0x10 and a vector at 0x18, the walk begins at offset 8; a vector past the
    // end gives no pass of the loop.
    if (vector < start || (vector - start) % 2 != 0)
        return;
    bool skipped = false;   // the instruction before may skip this one
    for (std::uint64_t offset = vector - start; offset + 2 <= size; offset += 2) {
        // The high vector's way stops where the low one begins, so jumps from there on are
        // recorded for the low vector alone.
        if (vector == kHighVector && start + offset >= kLowVector)
            return;
        const std::uint16_t word = static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
        const bool valid = ltinstIsValid(word, CORE_DALVO) != 0;
        // An invalid word counts as NOP, and the walk goes on past it.
        const std::uint8_t opcode = valid ? ltinstDecode(word, CORE_DALVO) : static_cast<std::uint8_t>(NOP);
        // The second word of a two-word instruction: no instruction of its own.
        if (opcode == WORD2)
            continue;
        const bool wasSkipped = skipped;
        skipped = ltopIsSkip(opcode);
        // Recorded before the exit test, so that the jump which ends the way is kept too.
        if (ltopIsJump(opcode))
            cJumps.emplace(std::make_tuple(input, section, static_cast<std::uint32_t>(offset)), vector);
        // After a skip, an exit may not be executed, so the word behind it is still on the way.
        if (isExit(opcode) && !wasSkipped)
            return;
    }
}

// The offset counts bytes from the start of the input's section; 0 means that no way reaches a
// jump there.
std::uint32_t VectorJumps::vectorOf(std::size_t input, const std::string &section, std::uint32_t offset) const
{
    const auto found = cJumps.find(std::make_tuple(input, section, offset));
    return found == cJumps.end() ? 0 : found->second;
}
