// Libraries: reading them, and importing the members that define symbols the
// link still lacks.
#include "linker.h"

#include <iostream>
#include <set>

#include "archive.h"
#include "toolmsg.h"

void ArchiveDelete::operator()(Archive *archive) const
{
    delete archive;
}

int Linker::loadLibraryFiles(std::string &error)
{
    for (std::string &name : cLibraryFile) {
        const std::string found = findFile(name, cLibPath);
        if (found.empty()) {
            error = withPlace("could not find file '" + name + "'.", namedAt(name));
            return 0;
        }
        name = found;
    }
    for (const std::string &name : cLibraryFile) {
        // A library that defines one symbol in two members is reported while
        // it is read; linking with it would pick one of them silently, so
        // the link fails.
        const int errorsBefore = errorCount();
        std::unique_ptr<Archive> archive = Archive::make(name);
        if (!archive || errorCount() != errorsBefore) {
            error.clear();
            return 0;
        }
        cArchives.emplace_back(archive.release());
    }
    return 1;
}

namespace {

// The external definitions and references of one input, its aux entries
// stepped over.
void collectSymbols(const Coff &input, std::set<std::string> &defs, std::set<std::string> &refs)
{
    const std::vector<SymEntry> &table = input.cSymbolTbl;
    for (std::size_t i = 0; i < table.size(); i += 1 + static_cast<std::size_t>(table[i].sym().n_numaux)) {
        const syment sym = table[i].sym();
        if (isExtDef(sym))
            defs.insert(Coff::getName(sym, input.cStringTbl, input.inputName()));
        else if (isExtRef(sym))
            refs.insert(Coff::getName(sym, input.cStringTbl, input.inputName()));
    }
}

} // namespace

int Linker::importLibraryMembers(std::string &error)
{
    (void)error;
    DebugSwitch trace("Linker::importLibraryMembers");
    if (cArchives.empty())
        return 1;

    // Every pass imports the member of the first library that defines the
    // smallest still-undefined name that any library defines. The sets only
    // grow, so they are kept up to date input by input instead of being
    // rebuilt from every input on every pass; a name that no library
    // defines never becomes importable.
    std::set<std::string> defs;
    std::set<std::string> refs;
    std::set<std::string> candidates;
    auto libraryDefines = [this](const std::string &name) {
        for (const auto &archive : cArchives) {
            if (archive->hasSymbol(name))
                return true;
        }
        return false;
    };
    auto take = [&](const Coff &input) {
        std::set<std::string> newDefs;
        std::set<std::string> newRefs;
        collectSymbols(input, newDefs, newRefs);
        for (const std::string &name : newDefs) {
            defs.insert(name);
            candidates.erase(name);
        }
        for (const std::string &name : newRefs) {
            if (refs.insert(name).second && defs.count(name) == 0 && libraryDefines(name))
                candidates.insert(name);
        }
    };
    for (const auto &input : cCoff)
        take(*input);

    while (!candidates.empty()) {
        const std::string name = *candidates.begin();
        for (const auto &archive : cArchives) {
            if (!archive->hasSymbol(name))
                continue;
            std::unique_ptr<Coff> member = archive->memberFor(name);
            cImportedMembers.insert(archive->cSymbolMap.at(name));
            if (trace) {
                std::cout << "Linker::importLibraryMembers(): importing member '" << member->cFileName
                          << "' for symbol '" << name << "'" << std::endl;
            }
            take(*member);
            addInput(std::move(member));
            break;
        }
        // The member defines the name, so it has left the candidates.
        candidates.erase(name);
    }
    return 1;
}
