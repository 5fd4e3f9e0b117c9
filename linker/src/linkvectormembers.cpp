// Library members left out of the link that hold a vector. A member is
// imported only for a symbol that another input refers to, so a file that
// holds an interrupt vector and its routine, and nothing that the program
// calls, stays in the library without a word: the program then has nothing
// at the vector, and its first interrupt runs into whatever lies there. A
// member holds a vector when one of its absolute code sections with bytes
// covers the vector's address; no warning when an input of the link holds
// that vector itself (another object's vector code, the start-up code at
// the reset vector), and none for absolute sections anywhere else.
#include "linker.h"

#include <string>
#include <vector>

#include "archive.h"
#include "coffrecords.h"
#include "linkvectors.h"
#include "ltcore.h"
#include "textutil.h"
#include "toolmsg.h"

namespace {

// The input's absolute code section with bytes that covers the address, or
// nullptr.
const std::string *sectionAt(const Coff &input, std::uint32_t address, std::uint32_t &start)
{
    for (const auto &number : input.cScnNum) {
        const auto header = input.cScnHdr.find(number.second);
        if (header == input.cScnHdr.end())
            continue;
        const scnhdr &h = header->second;
        if (!isAbsScn(h) || scnKind(h) != SCN_CODE || h.s_size == 0)
            continue;
        if (h.s_paddr <= address && address - h.s_paddr < h.s_size) {
            start = h.s_paddr;
            return &number.second;
        }
    }
    return nullptr;
}

} // namespace

void Linker::warnVectorMembersLeftOut() const
{
    if (cFamily != CORE_DALVO)
        return;
    std::vector<bool> held;
    for (const VectorName &vector : kVectors) {
        bool any = false;
        std::uint32_t start = 0;
        for (const auto &input : cCoff)
            any = any || sectionAt(*input, vector.address, start) != nullptr;
        held.push_back(any);
    }
    for (const auto &archive : cArchives) {
        for (const auto &member : archive->cMemberList) {
            if (cImportedMembers.count(member.get()) != 0)
                continue;
            std::string vectors;
            std::size_t count = 0;
            for (std::size_t v = 0; v < held.size(); ++v) {
                std::uint32_t start = 0;
                const std::string *section = held[v] ? nullptr : sectionAt(*member, kVectors[v].address, start);
                if (section == nullptr)
                    continue;
                vectors += std::string(count++ == 0 ? "" : " and ") + "the " + kVectors[v].name + " " +
                           hexString(kVectors[v].address, 1) + " (section '" + *section + "' at " +
                           hexString(start, 2) + ")";
            }
            if (count == 0)
                continue;
            report(MSG_WARNING, "Linker::warnVectorMembersLeftOut()",
                   "library member '" + member->inputName() + "' holds " + vectors +
                       ", which no input of the link holds, but the link leaves the member out: no input refers to a symbol that it defines. Link "
                       "the member's object itself, or refer to a symbol of the member (call a function of its "
                       "file).",
                   false);
        }
    }
}
