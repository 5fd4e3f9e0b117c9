// The program memory of a device, as the linker and the converters hold a
// section to it: the device's own locations from 0, then nothing up to the
// program counter's reach, then (as far as the core's executables go) the
// configuration, identification and data-EEPROM locations. A device without
// program memory of its own runs from external memory of any size inside
// the core's addresses. One rule, one message, for every tool that places or
// converts program memory.
//
// programSpanFault is that rule for one section (the linker's
// checkDeviceSize takes its message from it); checkProgramSections applies it
// to an executable's code and romdata sections. checkExecutable, which both
// converters run, refuses what the linker never writes: a processor not in
// the table or another program-memory width, a section without a type,
// program sections past the device, code at odd addresses where a location
// is one byte, two program sections on one location.
//
// A library of its own (CMake target `programfit`): it reads the processor
// table of the tools (ltproc).
#ifndef PROGRAMFIT_H
#define PROGRAMFIT_H

#include <cstdint>
#include <string>
#include <vector>

#include "coff.h"

// Why the program-memory locations first to last of a section do not fit the
// device (its code in the processor table): empty when they fit, else
// "section 'NAME' at FIRST to LAST does not fit the program memory of
// processor P, whose last address is L." (past the device's own memory) or
// "section 'NAME' at FIRST to LAST lies past the last program-memory address
// L of the core of processor P." (past what an executable of the core
// holds). A device code the table lacks holds no section to anything.
std::string programSpanFault(std::uint8_t device, const std::string &section, std::uint64_t first,
                             std::uint64_t last);

// A program-memory section of an executable that holds bytes: code or
// romdata. The pointers lead into the Coff it was taken from.
struct ProgramImage {
    const std::string *name;
    const scnhdr *header;
    const Data *bytes;
};

// The executable's program-memory sections with bytes, in the order of its
// section table (by name): what the converters write and the checks hold to
// the device.
std::vector<ProgramImage> programImages(const Coff &executable);

// Holds every program-memory section of an executable (code and romdata,
// with bytes) to the device its optional header names; reports the first
// that does not fit, naming the file ("Coff file 'NAME', section ..."), and
// gives 0; 1 when all fit or the processor is not in the table.
int checkProgramSections(const Coff &executable);

// What the converters take: an executable as the linker writes one. Its
// processor is in the table and its program-memory width is the
// processor's; every section has a type (code, idata, udata or romdata);
// the program-memory sections fit the device (checkProgramSections); where
// a location holds one byte, code with bytes starts at an even address
// (instructions are two bytes; the linker's fill sections ".fill_N" start
// where their hole starts); and no two program-memory sections with
// bytes share a location. Reports the first fault, naming the file and the
// section, and gives 0; 1 when there is none.
int checkExecutable(const Coff &executable);

#endif
