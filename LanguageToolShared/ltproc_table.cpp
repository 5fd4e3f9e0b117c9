// The rows of one device set, taken from the shared device list. Built once
// per set: with LTPROC_COMPILER_SET defined it makes the compiler's set,
// otherwise the tools' set.
#include "ltcore.h"
#include "ltprocset.h"

namespace ltproc {
namespace {

#define LTPROC_ROW(name, family, id, program, data, gpr) {name, family, id, program, data, gpr},
#define LTPROC_BOTH(...) LTPROC_ROW(__VA_ARGS__)
#ifdef LTPROC_COMPILER_SET
#define LTPROC_TOOLS(...)
#define LTPROC_CC(...) LTPROC_ROW(__VA_ARGS__)
#else
#define LTPROC_TOOLS(...) LTPROC_ROW(__VA_ARGS__)
#define LTPROC_CC(...)
#endif

constexpr Device kDevices[] = {
#include "ltproc_devices.inc"
};

#undef LTPROC_ROW
#undef LTPROC_BOTH
#undef LTPROC_TOOLS
#undef LTPROC_CC

constexpr std::size_t kCount = sizeof kDevices / sizeof kDevices[0];

} // namespace

#ifdef LTPROC_COMPILER_SET
static_assert(kCount == 162, "the compiler's set has 162 devices");
const DeviceSet kCompilerSet = {kDevices, kCount};
#else
static_assert(kCount == 160, "the tools' set has 160 devices");
const DeviceSet kToolsSet = {kDevices, kCount};
#endif

} // namespace ltproc
