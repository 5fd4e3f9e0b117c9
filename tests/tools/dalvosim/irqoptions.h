// dalvosim's interrupt options, read into the schedule that raises the
// program's interrupts (dalvointerrupt.h):
//   --timer-high N, --timer-low N      a request every N instructions
//   --irq-high S[,S...], --irq-low ... requests once S instructions have run
#ifndef IRQOPTIONS_H
#define IRQOPTIONS_H

#include <string>

#include "dalvointerrupt.h"

namespace dalvo {

bool isInterruptOption(const std::string &arg);

// Adds the option with its value to the schedule; false with the reason
// when the value is not of the option's form (a timer needs 1 or more).
bool addInterruptOption(const std::string &arg, const std::string &value, InterruptSchedule &schedule,
                        std::string &error);

} // namespace dalvo

#endif
