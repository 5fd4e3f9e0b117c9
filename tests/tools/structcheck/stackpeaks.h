// The software stack each of some functions takes in a structcheck run:
// from the FSR1 it is entered with (its arguments and the room for its
// result already pushed by the caller) to the highest FSR1 while it or a
// function it calls runs, over all its calls. An interrupt routine's steps
// count for no function of the code it interrupts (it runs on top of
// whatever stands there); the functions it calls itself are measured as
// any. The measure asks the core before each instruction, as an interrupt
// source does, and passes the question on to the run's own source.
#ifndef STRUCTCHECK_STACKPEAKS_H
#define STRUCTCHECK_STACKPEAKS_H

#include <cstdint>
#include <vector>

#include "dalvointerrupt.h"

namespace structcheck {

class StackPeaks : public dalvo::InterruptSource {
public:
    // entries: the functions' addresses, by index; inner: the run's source
    // of interrupt requests, or null.
    StackPeaks(const std::vector<std::uint32_t> &entries, dalvo::InterruptSource *inner);

    // The most bytes function i took, -1 when it never ran.
    long peak(std::size_t i) const { return cPeaks[i]; }

    void beforeStep(dalvo::Cpu &cpu) override;

private:
    struct Activation {
        std::size_t function;
        unsigned depth;         // the return stack's depth inside it
        std::uint16_t entry;    // FSR1 on entry
    };
    // By program word: the function entered there plus one, 0 for none.
    std::vector<std::uint16_t> cByWord;
    dalvo::InterruptSource *cInner;
    std::vector<long> cPeaks;
    std::vector<Activation> cActive;
    // For each interrupt routine in service, the activations below it.
    std::vector<std::size_t> cRoutineBase;
};

} // namespace structcheck

#endif
