// dalvosim's --watch and --step-on-read: the bytes an argument names.
#ifndef WATCHOPTION_H
#define WATCHOPTION_H

#include <cstdint>
#include <string>

namespace dalvo {

class AccessWatch;
class Executable;
struct PrintRequest;

// Watches what a --watch or --step-on-read argument names (NAME:SIZE or
// NAME+OFFSET:SIZE, read as --print reads it), with NAME a data-memory
// symbol of the executable or a data address (0x...); false with a message
// when it names none, names program memory or reaches past data memory.
bool addWatch(AccessWatch &watch, const Executable &program, const PrintRequest &request, std::uint8_t modes,
              std::string &error);

} // namespace dalvo

#endif
