// A linked Dalvo executable for the test simulator, read through the COFF
// library: its program-memory sections (code, romdata, the images of the
// initialised-data sections and the ".cinit" table) and its symbols.
//
// Data memory is not loaded: the start-up code copies the initialised data
// through "_cinit", as it does on the device; data memory starts as zeros.
#ifndef DALVOLOAD_H
#define DALVOLOAD_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "coff.h"
#include "dalvocpu.h"

namespace dalvo {

struct Symbol {
    std::uint32_t value = 0;
    bool inProgram = false;  // in a code or romdata section: a program-memory address
};

class Executable {
public:
    // Reads the file; false with a message when it is no Dalvo executable
    // whose program-memory sections fit its device.
    bool read(const std::string &path, std::string &error);

    // The device's program memory in bytes.
    std::uint32_t programSize() const { return cProgramSize; }
    // Stores the program-memory sections into the simulator's memory.
    void load(Cpu &cpu) const;
    // A symbol by name: the external one, else the first static one.
    bool find(const std::string &name, Symbol &symbol) const;
    // The software stack the linker placed for the STACK directive: the
    // section ".stack" (its symbols "_stack" and "_stksize" are in the
    // executable only where an input refers to them). False without one.
    bool stack(std::uint32_t &start, std::uint32_t &size) const;
    // find's value as a function (the math stand-ins look their routines
    // and registers up through it); valid while the executable lives.
    std::function<bool(const std::string &name, std::uint32_t &value)> symbolValues() const;

private:
    std::unique_ptr<Coff> cCoff;
    std::uint32_t cProgramSize = 0;
    std::map<std::string, Symbol> cSymbols;
};

} // namespace dalvo

#endif
