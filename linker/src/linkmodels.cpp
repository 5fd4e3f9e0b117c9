// Memory models across files. The memory model (-ml) sets the size of a
// pointer to program memory that names neither near nor far: 2 bytes, or 3
// with -ml. Files of different models disagree only about a symbol whose
// type holds such a pointer (a parameter or the result of a function, a
// variable, a member of a structure they reach); the compile record gives,
// per external symbol, the sizes of the program-memory pointers its type
// holds as its file sees it. So a file that refers to a symbol of a file of
// the other model must see the same sizes, and a function without a
// prototype or with "...", whose arguments follow the caller's model, must
// not be shared at all across models. Sizes that the models cannot make
// (the file of the small model with the larger pointer, or another number
// of pointers) come from the declarations, and the refusal says so.
#include <string>
#include <vector>

#include "compilerecord.h"
#include "linkagree.h"
#include "linkview.h"

namespace {

// The pointer sizes an interface code tells: "none", "2 bytes", "2, 3
// bytes" ...; "" for the code of more pointers than it lists.
std::string sizesOf(std::uint16_t code)
{
    const std::uint16_t bits = code & 0x3FFF;
    if ((code & 0x4000) != 0 || bits == 0)
        return "";
    int n = 13;
    while (n > 0 && (bits & (1u << n)) == 0)
        --n;
    if (n == 0)
        return "none";
    std::string text;
    for (int i = n - 1; i >= 0; --i)
        text += std::string(text.empty() ? "" : ", ") + ((bits >> i) & 1u ? "3" : "2");
    return text + " bytes";
}

// The sizes an interface code lists, true for 3 bytes, in the order a walk
// of the type meets the pointers; false for the code of more pointers than
// it lists.
bool sizeList(std::uint16_t code, std::vector<bool> &wide)
{
    const std::uint16_t bits = code & 0x3FFF;
    if ((code & 0x4000) != 0 || bits == 0)
        return false;
    int n = 13;
    while (n > 0 && (bits & (1u << n)) == 0)
        --n;
    wide.clear();
    for (int i = n - 1; i >= 0; --i)
        wide.push_back(((bits >> i) & 1u) != 0);
    return true;
}

// Whether the memory models explain the sizes: the two lists are as long,
// and where they differ the file of the large model has the 3 bytes. Where
// the small model's file has them, or the pointers are others, the
// declarations differ ('near' or 'far' in one file only, or other types).
bool modelsExplain(std::uint16_t large, std::uint16_t small)
{
    std::vector<bool> big, little;
    if (!sizeList(large, big) || !sizeList(small, little))
        return true;
    if (big.size() != little.size())
        return false;
    for (std::size_t i = 0; i < big.size(); ++i) {
        if (!big[i] && little[i])
            return false;
    }
    return true;
}

std::string modelText(const CompileRecord &record)
{
    return compiledText(record, compilerecord::kLargeModel, "-ml");
}

} // namespace

int checkMemoryModels(const LinkView &view, std::string &error)
{
    using compilerecord::kInterfaceOpen;
    for (std::size_t b = 0; b < view.inputs(); ++b) {
        const CompileRecord &own = view.record(b);
        if (!own.present)
            continue;
        const Coff &input = view.input(b);
        for (std::uint32_t at = 0; at < input.cSymbolTbl.size(); ++at) {
            if (!view.isSymbol(b, at) || !isExtRef(input.cSymbolTbl[at].sym()))
                continue;
            SymbolAt def;
            if (!view.definition({b, at}, def) || def.input == b)
                continue;
            const CompileRecord &other = view.record(def.input);
            if (!other.present ||
                own.has(compilerecord::kLargeModel) == other.has(compilerecord::kLargeModel))
                continue;
            const std::uint16_t seen = own.interfaceOf(at);
            const std::uint16_t defined = other.interfaceOf(def.index);
            if (seen == defined && ((seen | defined) & kInterfaceOpen) == 0)
                continue;
            const std::string name = view.symbolName(def);
            const std::string files = "file '" + view.fileName(b) + "' (" + modelText(own) + ") and file '" +
                                      view.fileName(def.input) + "' (" + modelText(other) + ")";
            if (((seen | defined) & kInterfaceOpen) != 0) {
                error = files + " share function '" + name +
                        "' without a prototype or with '...', whose program-memory pointer arguments take the size "
                        "of each file's memory model: compile both files with -ml or both without it.";
                return 0;
            }
            const std::string here = sizesOf(seen);
            const std::string there = sizesOf(defined);
            const std::string sizes =
                here.empty() || there.empty() ? "" : " (" + here + " in the first, " + there + " in the second)";
            const bool ownLarge = own.has(compilerecord::kLargeModel);
            if (!modelsExplain(ownLarge ? seen : defined, ownLarge ? defined : seen)) {
                error = files + " see the program-memory pointers of '" + name + "' with other sizes" + sizes +
                        ", which the memory models do not make: the two files declare '" + name +
                        "' with other pointers ('near' or 'far' in one only, or other types). Declare it alike "
                        "in both files.";
                return 0;
            }
            error = files + " see the program-memory pointers of '" + name + "' with other sizes" + sizes +
                    ": compile both files with -ml or both without it, or declare the pointers 'near' or 'far'.";
            return 0;
        }
    }
    return 1;
}
