// The software stack each function takes (stackpeaks.h).
#include "stackpeaks.h"

namespace structcheck {

StackPeaks::StackPeaks(const std::vector<std::uint32_t> &entries, dalvo::InterruptSource *inner)
    : cInner(inner), cPeaks(entries.size(), -1)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t word = entries[i] / 2;
        if (word >= cByWord.size())
            cByWord.resize(word + 1, 0);
        cByWord[word] = static_cast<std::uint16_t>(i + 1);
    }
}

void StackPeaks::beforeStep(dalvo::Cpu &cpu)
{
    if (cInner != nullptr)
        cInner->beforeStep(cpu);
    const unsigned depth = cpu.stackDepth();
    // A function returned once the return stack is below its depth.
    while (!cActive.empty() && cActive.back().depth > depth)
        cActive.pop_back();
    const std::size_t inService = cpu.interruptsInService(true) + cpu.interruptsInService(false);
    while (cRoutineBase.size() > inService)
        cRoutineBase.pop_back();
    while (cRoutineBase.size() < inService)
        cRoutineBase.push_back(cActive.size());
    const std::uint16_t fsr1 = cpu.fsr(1);
    // An entry by a call (a branch to a function's first instruction from
    // inside it would not deepen the return stack).
    const std::uint32_t word = cpu.pc() / 2;
    const std::size_t found = word < cByWord.size() ? cByWord[word] : 0;
    if (found != 0 && (cActive.empty() || cActive.back().depth < depth)) {
        cActive.push_back({found - 1, depth, fsr1});
        if (cPeaks[found - 1] < 0)
            cPeaks[found - 1] = 0;
    }
    const std::size_t first = cRoutineBase.empty() ? 0 : cRoutineBase.back();
    for (std::size_t i = first; i < cActive.size(); ++i) {
        const long taken = static_cast<long>(fsr1) - cActive[i].entry;
        if (taken > cPeaks[cActive[i].function])
            cPeaks[cActive[i].function] = taken;
    }
}

} // namespace structcheck
