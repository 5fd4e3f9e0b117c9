// Faults of declarations reported once per place.
#include "trnonce.h"

#include <set>
#include <utility>

#include "cerror.h"
#include "interhl.h"

namespace {

// Keyed by place and number together, so two different diagnostics at one place are both raised.
std::set<std::pair<const void *, uint32_t>> sReported;

} // namespace

const void *writtenPlace(const TypehlSpec *spec)
{
    if (spec == nullptr)
        return nullptr;
    return spec->origin != nullptr ? spec->origin : spec;
}

bool firstAtPlace(const void *place, uint32_t number)
{
    // A null place short-circuits before the insert, so it is never recorded and counts as new
    // each time.
    return place == nullptr || sReported.insert({place, number}).second;
}

void cerrorOnce(const void *place, uint32_t number, const char *name)
{
    if (firstAtPlace(place, number))
        cerror(number, name);
}

void resetOnceReports()
{
    sReported.clear();
}
