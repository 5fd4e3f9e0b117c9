// The records of the SECTION and STACK directives and the lookups by name
// that section placement uses.
#ifndef LINKDEFS_H
#define LINKDEFS_H

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "memtarg.h"

// One SECTION directive: the section's name, the CODEPAGE of ROM= and the
// data memory of RAM= ("" when not given).
class SectionDesc {
public:
    SectionDesc() = default;
    SectionDesc(const std::string &name, const std::string &loadMemory, const std::string &runMemory)
        : cName(name), cLoadMemory(loadMemory), cRunMemory(runMemory)
    {
    }

    std::string name() const { return cName; }
    std::string loadMemory() const { return cLoadMemory; }
    std::string runMemory() const { return cRunMemory; }
    // The directive's place as messages name it ("'./app.lkr:3'"); empty
    // for a description that no command file made.
    const std::string &definedAt() const { return cDefinedAt; }
    void setDefinedAt(const std::string &where) { cDefinedAt = where; }

    bool operator<(const SectionDesc &other) const { return cName < other.cName; }
    bool operator==(const SectionDesc &other) const { return cName == other.cName; }

    void print(std::ostream &out) const;

private:
    std::string cName;
    std::string cLoadMemory;
    std::string cRunMemory;
    std::string cDefinedAt;
};

// The STACK directive: the size in bytes and the data memory of RAM= ("" when
// any DATABANK may take it).
class StackDesc {
public:
    StackDesc() : cSize(0) {}
    StackDesc(std::uint32_t size, const std::string &runMemory) : cSize(size), cRunMemory(runMemory) {}

    std::uint32_t size() const { return cSize; }
    std::string runMemory() const { return cRunMemory; }
    // The directive's place, as for SectionDesc.
    const std::string &definedAt() const { return cDefinedAt; }
    void setDefinedAt(const std::string &where) { cDefinedAt = where; }

    bool operator<(const StackDesc &other) const { return cSize < other.cSize; }
    bool operator==(const StackDesc &other) const { return cSize == other.cSize; }

    void print(std::ostream &out) const;

private:
    std::uint32_t cSize;
    std::string cRunMemory;
    std::string cDefinedAt;
};

// A message about a definition of the command files with the definition's
// place: the text as it stands (a trailing blank dropped), then " in " and
// the place ("'./app.lkr:3'"), or " In " and the place as a sentence of its
// own after a text that ends in a period; for a clash of two definitions the
// other's place follows as "(the other in '...')". An empty place adds
// nothing.
std::string withPlace(const std::string &text, const std::string &place,
                      const std::string &otherPlace = std::string());

// The first memory of the list with that name: 1 with pos at it, else 0 with
// pos at the list's end.
int findMemory(std::list<Memory> &memories, std::list<Memory>::iterator &pos, const std::string &name);
int findMemory(const std::list<Memory> &memories, std::list<Memory>::const_iterator &pos,
               const std::string &name);
// The first description of the list with that name, the same way.
int findSectionDesc(const std::vector<SectionDesc> &descs, std::vector<SectionDesc>::const_iterator &pos,
                    const std::string &name);

#endif
