// Watched bytes of data memory: the simulator's view of the reads and writes
// that instructions make of chosen bytes, for the tests of volatile objects.
//
// A watched byte may be logged (each read and write by an instruction is
// printed as a line, with the value and the instruction's address) and may
// step (after each read by an instruction its value goes up by one, as a
// register that changes on every read would: a second read of it shows in
// the value). Only plain bytes of data memory reach the watch; the
// simulator's own looks (--print, the math stand-ins) are no reads.
//
// Cpu::setAccessWatch hands the watch every read and write of a plain data
// byte by an instruction (Cpu::read, Cpu::write): through an FSR too, both of
// MOVFF's operands, the read and the write of a read-modify-write. The
// instruction gets a stepping byte's value before the step. The command
// line's side is watchoption.h.
#ifndef DALVOWATCH_H
#define DALVOWATCH_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace dalvo {

class AccessWatch {
public:
    enum : std::uint8_t { kLog = 1, kStep = 2 };

    // Watches size bytes from address (inside data memory) in the given
    // modes, or'ed with what the byte had; a logged byte is printed as name,
    // or name+N for the byte N past name's address (offset is where address
    // lies past it).
    void watch(std::uint16_t address, std::uint32_t size, const std::string &name, std::uint64_t offset,
               std::uint8_t modes);
    // Where the log lines go (none without a stream).
    void setLog(std::ostream *out) { cLog = out; }

    bool watches(std::uint16_t address) const { return address < cModes.size() && cModes[address] != 0; }
    // A read of the byte (its value in data memory) by the instruction at
    // pc: returns the value the instruction reads and steps the byte.
    std::uint8_t read(std::uint16_t address, std::uint8_t &byte, std::uint32_t pc);
    // A write of value into the byte by the instruction at pc.
    void wrote(std::uint16_t address, std::uint8_t value, std::uint32_t pc);

    // Every read and write of watched bytes so far, logged or not.
    std::uint64_t reads() const { return cReads; }
    std::uint64_t writes() const { return cWrites; }

private:
    void logLine(const char *what, std::uint16_t address, std::uint8_t value, std::uint32_t pc) const;

    std::vector<std::uint8_t> cModes;
    std::vector<std::string> cNames;
    std::ostream *cLog = nullptr;
    std::uint64_t cReads = 0;
    std::uint64_t cWrites = 0;
};

} // namespace dalvo

#endif
