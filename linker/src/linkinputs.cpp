// The first phases of a link: the object files, the processor check, the
// section table and the memory attributes of the SECTION directives.
//
// Every object is checked as it is read (Coff::verify, checkCompileRecord).
// All inputs must name one processor; an object flagged generic needs only
// the link's core family, and a refusal names the input, its processor and
// the input the link took its processor from. Sections merge by name,
// whatever input they come from.
#include "linker.h"

#include "compilerecordread.h"
#include "fileinfo.h"
#include "ltcore.h"
#include "ltproc.h"

namespace {

int fail(std::string &error, const std::string &text)
{
    error = text;
    return 0;
}

const char *familyName(std::uint8_t family)
{
    switch (family) {
    case CORE_AVREL:
        return "Avrel";
    case CORE_BEXA:
        return "Bexa";
    case CORE_CORRA:
        return "Corra";
    case CORE_DALVO:
        return "Dalvo";
    default:
        return "unknown";
    }
}

// What an input is for: "processor 1D0332", or for a generic input "any
// processor of the Dalvo core family".
std::string describeProcessor(const Coff &input, std::uint8_t code)
{
    if ((input.cFileHdr.f_flags & F_GENERIC) != 0)
        return std::string("any processor of the ") + familyName(ltprocFamily(code)) + " core family";
    const char *name = ltprocName(code);
    return std::string("processor ") + (name != nullptr ? name : "?");
}

} // namespace

std::string Linker::findFile(const std::string &name, const std::vector<std::string> &dirs)
{
    if (FileInfo(name).hasPath())
        return FileInfo(name).fileExists() ? name : std::string();
    for (const std::string &dir : dirs) {
        std::string candidate = dir;
        if (!dir.empty() && dir.back() != '/')
            candidate += "/";
        candidate += name;
        if (FileInfo(candidate).fileExists())
            return candidate;
    }
    return std::string();
}

int Linker::loadObjectFiles(std::string &error)
{
    if (cObjectFile.empty())
        return fail(error, "no input object files specified.");
    std::vector<std::string> dirs;
    dirs.push_back(".");
    dirs.insert(dirs.end(), cLibPath.begin(), cLibPath.end());
    for (std::string &name : cObjectFile) {
        const std::string found = findFile(name, dirs);
        if (found.empty())
            return fail(error, withPlace("could not find file '" + name + "'.", namedAt(name)));
        name = found;
    }
    for (const std::string &name : cObjectFile) {
        std::unique_ptr<Coff> input = Coff::make(name);
        if (!input || !input->verify() || !checkCompileRecord(*input)) {
            error.clear();
            return 0;
        }
        addInput(std::move(input));
    }
    return 1;
}

int Linker::checkProcessor(std::string &error)
{
    auto unsupported = [&](const Coff &input) {
        return fail(error, "Unsupported processor type in file '" + input.inputName() + "'");
    };
    auto take = [&](const Coff &input) {
        cProcessor = ltprocCodeFromId(static_cast<std::uint16_t>(input.cOptHdr.proc_type));
        cFamily = ltprocFamily(cProcessor);
        cRomWidthBits = static_cast<std::uint16_t>(ltprocProgramWidth(cProcessor));
        cRamWidthBits = static_cast<std::uint16_t>(ltprocDataWidth(cProcessor));
    };
    auto generic = [](const Coff &input) { return (input.cFileHdr.f_flags & F_GENERIC) != 0; };
    auto known = [](const Coff &input) {
        return ltprocIdKnown(static_cast<std::uint16_t>(input.cOptHdr.proc_type)) != 0;
    };

    // The link takes the processor of its first input that is not generic
    // (of the first input when all are); a refusal names that input too.
    const Coff *source = nullptr;
    for (std::size_t i = 0; i < cCoff.size(); ++i) {
        const Coff &input = *cCoff[i];
        if (!known(input))
            return unsupported(input);
        if (i == 0 || !generic(input)) {
            take(input);
            source = &input;
        }
        if (!generic(input))
            break;
    }
    for (const auto &pointer : cCoff) {
        const Coff &input = *pointer;
        if (!known(input))
            return unsupported(input);
        const std::uint8_t code = ltprocCodeFromId(static_cast<std::uint16_t>(input.cOptHdr.proc_type));
        const bool agrees = generic(input) ? ltprocFamily(code) == cFamily : code == cProcessor;
        if (!agrees) {
            return fail(error, "processor types do not agree across all input files. File '" +
                                   input.inputName() + "' is for " + describeProcessor(input, code) +
                                   ", the link (from '" + source->inputName() + "') for " +
                                   describeProcessor(*source, cProcessor) + ".");
        }
    }
    for (Memory &m : cCodePage)
        m.setWidthBits(cRomWidthBits);
    for (std::list<Memory> *list : {&cDataBanks, &cShareBanks, &cAccessBanks}) {
        for (Memory &m : *list)
            m.setWidthBits(cRamWidthBits);
    }
    // The inputs' line numbers were checked in the width their headers give;
    // the link's processor decides, as it does for tq2cod.
    for (const auto &input : cCoff) {
        if (!input->checkLineNumbers(bytesPerLoc(rom))) {
            error.clear();
            return 0;
        }
    }
    return 1;
}

std::string Linker::firstInputWith(const std::string &scnName) const
{
    for (const auto &input : cCoff) {
        if (input->cScnHdr.count(scnName) != 0)
            return input->inputName();
    }
    return std::string();
}

int Linker::buildSectionTable(std::string &error)
{
    // A clash of two inputs names the input that gave the section its
    // attributes (the first that holds it) and the one that differs.
    std::map<std::string, const Coff *> firstWith;
    for (const auto &pointer : cCoff) {
        const Coff &input = *pointer;
        auto clash = [&](const std::string &name, const std::string &text) {
            return fail(error, text + " Files '" + firstWith[name]->inputName() + "' and '" + input.inputName() +
                                   "'.");
        };
        for (const auto &number : input.cScnNum) {
            const std::string &name = number.second;
            const auto header = input.cScnHdr.find(name);
            if (header == input.cScnHdr.end())
                continue;
            const scnhdr &h = header->second;
            // Sections are known by their names; an empty one would stand
            // for no section at all.
            if (name.empty())
                return fail(error, "a section in file '" + input.inputName() + "' has no name.");
            const auto size = cScnSize.find(name);
            if (size == cScnSize.end()) {
                const int type = scnKind(h);
                if (type == SCN_UNKNOWN)
                    return fail(error, "unknown section type for '" + name + "' in file '" + input.inputName() + "'.");
                cScnSize[name] = h.s_size;
                cScnType[name] = static_cast<std::uint8_t>(type);
                cScnAbs[name] = isAbsScn(h) ? 1 : 0;
                cScnShare[name] = isSharedScn(h) ? 1 : 0;
                cScnAccess[name] = isAccessScn(h) ? 1 : 0;
                if (isAbsScn(h)) {
                    cScnAbsStart[name] = h.s_paddr;
                    cScnAbsSize[name] = h.s_size;
                }
                cScnOverlay[name] = isOverlayScn(h) ? 1 : 0;
                firstWith[name] = &input;
                continue;
            }

            const std::uint32_t overlay = isOverlayScn(h) ? 1 : 0;
            if (overlay != cScnOverlay[name])
                return clash(name, "section overlay types for '" + name + "' do not match across input files.");
            if (overlay) {
                if (h.s_size > size->second)
                    size->second = h.s_size;
                if ((isAbsScn(h) ? 1u : 0u) != cScnAbs[name])
                    return clash(name, "section absolute types for '" + name + "' do not match across input files.");
                if (cScnAbs[name]) {
                    if (h.s_paddr != cScnAbsStart[name])
                        return clash(name, "starting addresses for absolute overlay section '" + name +
                                               "' do not match across all input files.");
                    cScnAbsSize[name] = size->second;
                }
            } else {
                // The parts of all inputs lie one after the other, each
                // starting at a whole location: where a location holds two
                // bytes, a part of odd length leaves one byte unused, and the
                // section counts it.
                const std::uint32_t perLoc =
                    (cScnType[name] == SCN_CODE || cScnType[name] == SCN_ROMDATA) ? bytesPerLoc(rom) : 1;
                const std::uint64_t before = size->second;
                const std::uint64_t rounded = (before + perLoc - 1) / perLoc * perLoc;
                const std::uint64_t total = rounded + h.s_size;
                if (total > 0xFFFFFFFFu)
                    return fail(error, "section '" + name + "' is larger than 4294967295 bytes.");
                size->second = static_cast<std::uint32_t>(total);
            }
            if (scnKind(h) != cScnType[name])
                return clash(name, "section types for '" + name + "' do not match across input files.");
            if ((isSharedScn(h) ? 1u : 0u) != cScnShare[name])
                return clash(name, "section share types for '" + name + "' do not match across input files.");
            if ((isAccessScn(h) ? 1u : 0u) != cScnAccess[name])
                return clash(name, "section access types for '" + name + "' do not match across input files.");
            if (!overlay && (isAbsScn(h) || cScnAbs[name]))
                return clash(name, "section '" + name +
                                       "' type is non-overlay and absolute but occurs in more than one input file.");
        }
    }

    // The linker makes sections of its own: ".cinit", ".stack" with a STACK
    // directive, and an image "X_i" of every idata section X. An input
    // section of such a name would be taken both ways.
    for (const auto &entry : cScnType) {
        const std::string &name = entry.first;
        const std::string data = initDataSectionName(name);
        const auto dataType = cScnType.find(data);
        const bool isImage = data != name && dataType != cScnType.end() && dataType->second == SCN_IDATA;
        if (name != cCinitScnName && !(cHasStackDesc && name == cStackScnName) && !isImage)
            continue;
        return fail(error, "section '" + name + "' in file '" + firstInputWith(name) +
                               "' has the name of a section that the linker makes itself.");
    }
    return 1;
}

int Linker::checkMemoryAttributes(std::string &error)
{
    for (const SectionDesc &desc : cSectionDesc) {
        const auto type = cScnType.find(desc.name());
        if (type == cScnType.end())
            continue;
        const std::string head = "section '" + desc.name() + "' contains ";
        const std::string tail = " memory attribute specified in the linker command file.";
        auto refuse = [&](const std::string &what) {
            return fail(error, withPlace(head + what + tail, desc.definedAt()));
        };
        switch (type->second) {
        case SCN_CODE:
            if (!desc.runMemory().empty())
                return refuse("code and can not have a 'RAM'");
            break;
        case SCN_IDATA:
            if (!desc.loadMemory().empty())
                return refuse("initialized data and can not have a 'ROM'");
            break;
        case SCN_UDATA:
            if (!desc.loadMemory().empty())
                return refuse("uninitialized data and can not have a 'ROM'");
            break;
        case SCN_ROMDATA:
            if (!desc.runMemory().empty())
                return refuse("initialized rom data and can not have a 'RAM'");
            break;
        default:
            break;
        }
    }
    return 1;
}
