// The processor table: the devices the toolchain supports, reached by device
// code, by processor identifier and by name.
//
// Two device sets share these operations: the tools' set (library ltproc,
// 160 devices) and the compiler's set (library ltproc_cc, 162 devices). A
// program links one of them. Device codes (1 to the set's size, 0 for no
// device) number the devices of a set in name order and never leave a running
// program; files carry processor identifiers, which are the same in both sets.
//
// Every operation is a pure function over constant data. A device code that
// names no device gives 0 from every operation and a null name; an unknown
// identifier or name gives 0. Nothing is ever printed.
#ifndef LTPROC_H
#define LTPROC_H

#include <cstdint>

#include "ltcore.h"

uint8_t ltprocFamily(uint8_t code);                // core family code (ltcore.h)
const char *ltprocName(uint8_t code);              // constant text owned by the table
uint16_t ltprocId(uint8_t code);                   // processor identifier
uint8_t ltprocCodeFromId(uint16_t id);             // device code, 0 when unknown
int ltprocIdKnown(uint16_t id);                    // 1 when a device has the identifier

// 1 with *code set when a device has the name (letters A-Z compared without
// regard to case, nothing else mapped, the whole text); else 0, *code unchanged.
int ltprocLookup(const char *name, uint8_t *code);

// Bank geometry of a data address; the address is not checked against the
// device's data memory.
uint32_t ltprocBank(uint8_t code, uint32_t address);       // address >> bank shift
uint16_t ltprocBankOffset(uint8_t code, uint32_t address); // address & (bank size - 1)
int ltprocIsGpr(uint8_t code, uint32_t address);           // offset at or above the first GPR

uint32_t ltprocProgramWidth(uint8_t code);      // bits per program address unit: 12, 14, 16 or 8
uint32_t ltprocDataWidth(uint8_t code);         // bits per data location: 8
uint32_t ltprocPageCount(uint8_t code);         // program size / page size, rounded up
uint32_t ltprocProgramSize(uint8_t code);       // in program address units
uint32_t ltprocPageSize(uint8_t code);          // family's page size in address units
uint32_t ltprocBankCount(uint8_t code);         // data size / bank size, rounded up
uint32_t ltprocDataSize(uint8_t code);          // in bytes
uint32_t ltprocBankSize(uint8_t code);          // family's bank size in bytes
uint32_t ltprocMaxProgramAddress(uint8_t code); // family's highest program address
uint32_t ltprocMaxDataAddress(uint8_t code);    // family's highest data address
// The highest program-memory location an executable of the family may hold:
// above the program counter's reach (ltprocMaxProgramAddress) lie the
// configuration, identification and data-EEPROM locations. 0xFFF on Avrel,
// 0x3FFF on Bexa, 0xFFFF on Corra (as far as the instruction word counts),
// 0xFFFFFF on Dalvo (as far as the 24-bit table pointer reaches).
uint32_t ltprocMaxImageAddress(uint8_t code);
// Where the access bank splits (an offset in a bank): an instruction's access
// bank reaches the data addresses of bank 0 below it and those of the last
// bank from it on. 0x60 on Dalvo; 0 on the families without an access bank.
uint32_t ltprocAccessSplit(uint8_t code);

#endif
