// dalvosim's --watch and --step-on-read (see watchoption.h).
#include "watchoption.h"

#include "dalvocpu.h"
#include "dalvoload.h"
#include "dalvowatch.h"
#include "printrequest.h"

namespace dalvo {

// Resolves a request to a range of data memory and hands it to the watch. A name that parses as a
// number is the address itself, and any other is looked up as a symbol. Nothing is watched when it
// returns false.
bool addWatch(AccessWatch &watch, const Executable &program, const PrintRequest &request, std::uint8_t modes,
              std::string &error)
{
    std::uint64_t address = 0;
    if (!parseOptionNumber(request.name, address)) {
        Symbol symbol;
        if (!program.find(request.name, symbol)) {
            error = "no symbol '" + request.name + "'";
            return false;
        }
        if (symbol.inProgram) {
            error = "'" + request.name + "' lies in program memory";
            return false;
        }
        address = symbol.value;
    }
    // Checked here to give the user a message, since AccessWatch::watch() only asserts the range.
    if (address + request.offset + request.size > kDataSize) {
        error = "reaches past the end of data memory (" + std::to_string(kDataSize) + " bytes)";
        return false;
    }
    watch.watch(static_cast<std::uint16_t>(address + request.offset), static_cast<std::uint32_t>(request.size),
                request.name, request.offset, modes);
    return true;
}

} // namespace dalvo
