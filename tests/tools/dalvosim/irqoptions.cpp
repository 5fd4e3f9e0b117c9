// dalvosim's interrupt options (irqoptions.h).
#include "irqoptions.h"

#include <vector>

#include "printrequest.h"

namespace dalvo {

// Turns an interrupt option and its value into a timer period or a list of step counts in the
// schedule. Callers ask isInterruptOption() first, because addInterruptOption() treats every name
// but the two timers as a list. A list reaches the schedule only once all its numbers have parsed.
bool isInterruptOption(const std::string &arg)
{
    return arg == "--timer-high" || arg == "--timer-low" || arg == "--irq-high" || arg == "--irq-low";
}

bool addInterruptOption(const std::string &arg, const std::string &value, InterruptSchedule &schedule,
                        std::string &error)
{
    const bool high = arg == "--timer-high" || arg == "--irq-high";
    if (arg == "--timer-high" || arg == "--timer-low") {
        std::uint64_t period = 0;
        if (!parseOptionNumber(value, period) || period == 0) {
            error = arg + " takes a number of instructions of 1 or more, not '" + value + "'";
            return false;
        }
        schedule.addTimer(high, period);
        return true;
    }
    std::vector<std::uint64_t> steps;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = value.find(',', from);
        std::uint64_t step = 0;
        // Without a further comma the length exceeds what is left, so substr takes the rest. An
        // empty piece, as in "5,,9" or "5,", is refused.
        if (!parseOptionNumber(value.substr(from, comma - from), step)) {
            error = arg + " takes step counts separated by commas, not '" + value + "'";
            return false;
        }
        steps.push_back(step);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    schedule.addSteps(high, steps);
    return true;
}

} // namespace dalvo
