// Operations over one device set of the processor table.
#include "ltprocset.h"

#include "ltcore.h"

namespace ltproc {
namespace {

// Properties shared by every device of a core family.
struct FamilyGeometry {
    uint32_t programWidth;       // bits per program address unit
    uint32_t dataWidth;          // bits per data location
    uint32_t pageSize;           // program address units per page
    uint32_t bankSize;           // bytes per data bank
    uint32_t bankShift;          // log2 of the bank size
    uint32_t maxProgramAddress;
    uint32_t maxDataAddress;
    // The highest program-memory location an executable may hold. Above the
    // program counter's reach lie the locations a programmer writes besides
    // the code (configuration, identification, data EEPROM): as far as an
    // instruction word can count on the word-addressed families, as far as
    // the 24-bit table pointer reaches on Dalvo.
    uint32_t maxImageAddress;
    // Where the access bank splits: it reaches the bytes of bank 0 below this
    // offset and those of the last bank from it on (the special-function
    // registers). 0 on the families without an access bank.
    uint32_t accessSplit;
};

// Indexed by family code; entry 0 is unused.
constexpr FamilyGeometry kFamilies[5] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {14, 8, 2048, 128, 7, 0x1FFF, 0x1FF, 0x3FFF, 0},            // Bexa
    {16, 8, 8192, 256, 8, 0xFFFF, 0xFFF, 0xFFFF, 0},            // Corra
    {12, 8, 512, 32, 5, 0x7FF, 0x7F, 0xFFF, 0},                 // Avrel
    {8, 8, 0x200000, 256, 8, 0x1FFFFF, 0xFFF, 0xFFFFFF, 0x60},  // Dalvo
};

static_assert(kFamilies[CORE_BEXA].bankSize == 1u << kFamilies[CORE_BEXA].bankShift, "");
static_assert(kFamilies[CORE_CORRA].bankSize == 1u << kFamilies[CORE_CORRA].bankShift, "");
static_assert(kFamilies[CORE_AVREL].bankSize == 1u << kFamilies[CORE_AVREL].bankShift, "");
static_assert(kFamilies[CORE_DALVO].bankSize == 1u << kFamilies[CORE_DALVO].bankShift, "");

// The geometry of a device's family, or nullptr for a code that names no device.
const FamilyGeometry *geometry(const DeviceSet &set, uint8_t code)
{
    const Device *d = device(set, code);
    if (d == nullptr || d->family < CORE_BEXA || d->family > CORE_DALVO)
        return nullptr;
    return &kFamilies[d->family];
}

uint32_t roundedUpQuotient(uint32_t size, uint32_t unit)
{
    return (size + unit - 1) / unit;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b))
            return false;
    }
    return *a == *b;
}

} // namespace

const Device *device(const DeviceSet &set, uint8_t code)
{
    if (code == 0 || code > set.count)
        return nullptr;
    return &set.devices[code - 1];
}

uint8_t family(const DeviceSet &set, uint8_t code)
{
    const Device *d = device(set, code);
    return d ? d->family : 0;
}

const char *name(const DeviceSet &set, uint8_t code)
{
    const Device *d = device(set, code);
    return d ? d->name : nullptr;
}

uint16_t id(const DeviceSet &set, uint8_t code)
{
    const Device *d = device(set, code);
    return d ? d->id : 0;
}

uint8_t codeFromId(const DeviceSet &set, uint16_t id)
{
    if (id == 0)
        return 0;
    for (std::size_t i = 0; i < set.count; ++i) {
        if (set.devices[i].id == id)
            return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

int idKnown(const DeviceSet &set, uint16_t id)
{
    return codeFromId(set, id) != 0 ? 1 : 0;
}

int lookup(const DeviceSet &set, const char *name, uint8_t *code)
{
    if (name == nullptr || code == nullptr)
        return 0;
    for (std::size_t i = 0; i < set.count; ++i) {
        if (sameName(name, set.devices[i].name)) {
            *code = static_cast<uint8_t>(i + 1);
            return 1;
        }
    }
    return 0;
}

uint32_t bank(const DeviceSet &set, uint8_t code, uint32_t address)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? address >> g->bankShift : 0;
}

uint16_t bankOffset(const DeviceSet &set, uint8_t code, uint32_t address)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? static_cast<uint16_t>(address & (g->bankSize - 1)) : 0;
}

int isGpr(const DeviceSet &set, uint8_t code, uint32_t address)
{
    const Device *d = device(set, code);
    if (d == nullptr)
        return 0;
    return bankOffset(set, code, address) >= d->firstGpr ? 1 : 0;
}

uint32_t programWidth(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? g->programWidth : 0;
}

uint32_t dataWidth(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? g->dataWidth : 0;
}

uint32_t pageCount(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? roundedUpQuotient(device(set, code)->programSize, g->pageSize) : 0;
}

uint32_t programSize(const DeviceSet &set, uint8_t code)
{
    const Device *d = device(set, code);
    return d ? d->programSize : 0;
}

uint32_t pageSize(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? g->pageSize : 0;
}

uint32_t bankCount(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? roundedUpQuotient(device(set, code)->dataSize, g->bankSize) : 0;
}

uint32_t dataSize(const DeviceSet &set, uint8_t code)
{
    const Device *d = device(set, code);
    return d ? d->dataSize : 0;
}

uint32_t bankSize(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? g->bankSize : 0;
}

uint32_t maxProgramAddress(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? g->maxProgramAddress : 0;
}

uint32_t maxDataAddress(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? g->maxDataAddress : 0;
}

uint32_t maxImageAddress(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? g->maxImageAddress : 0;
}

uint32_t accessSplit(const DeviceSet &set, uint8_t code)
{
    const FamilyGeometry *g = geometry(set, code);
    return g ? g->accessSplit : 0;
}

} // namespace ltproc
