// Faults of declarations reported once per place.
#include "trnonce.h"

#include <set>
#include <utility>

#include "cerror.h"
#include "interhl.h"

namespace {

std::set<std::pair<const void *, uint32_t>> sReported;

} // namespace

const void *writtenPlace(const TypehlSpec *spec)
{
    if (spec == nullptr)
        return nullptr;
    return spec->origin != nullptr ? spec->origin : spec;
}

void cerrorOnce(const void *place, uint32_t number, const char *name)
{
    if (place != nullptr && !sReported.insert({place, number}).second)
        return;
    cerror(number, name);
}

void resetOnceReports()
{
    sReported.clear();
}
