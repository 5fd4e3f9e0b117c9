// The compile record's entries: their kinds by name and the classes of the
// symbols they name (compilerecord.h).
#include "compilerecord.h"

#include <cstring>

namespace compilerecord {

const KindInfo *kindTagged(const std::string &tag)
{
    for (const KindInfo &kind : kKinds) {
        if (tag == kind.tag)
            return &kind;
    }
    return nullptr;
}

const KindInfo *kindOfEntry(const syment &sym)
{
    if (isLongName(sym) || sym.n_scnum != kSection || sym.n_sclass != kStorageClass || sym.n_numaux != 0)
        return nullptr;
    return kindTagged(inlineName(sym._n_name));
}

syment recordEntry(const KindInfo &kind, std::uint32_t value, std::uint16_t type)
{
    syment sym;
    std::memcpy(sym._n_name, kind.tag, std::strlen(kind.tag));  // at most 8 bytes (kKinds)
    sym.n_value = value;
    sym.n_scnum = kSection;
    sym.n_type = type;
    sym.n_sclass = kStorageClass;
    return sym;
}

SymbolClass symbolClass(const syment &sym, int sectionKind, const std::string &name)
{
    // The compiler writes a function's entry with the function type, every
    // other object's with its own: a register is a referenced variable,
    // and a section reference (".NAME", the sections of a save= list) has
    // no type at all.
    const bool function = isFunctionSym(sym);
    if (isExtRef(sym)) {
        if (name.size() > 1 && name[0] == '.')
            return function ? SymbolClass::externalOther : SymbolClass::sectionRef;
        return function ? SymbolClass::functionRef : SymbolClass::variableRef;
    }
    const bool external = sym.n_sclass == C_EXT;
    if (!external && sym.n_sclass != C_STAT)
        return SymbolClass::other;
    if (sectionKind == SCN_CODE && function)
        return external ? SymbolClass::function : SymbolClass::staticFunction;
    if ((sectionKind == SCN_UDATA || sectionKind == SCN_IDATA) && !function)
        return external ? SymbolClass::variable : SymbolClass::staticVariable;
    return external && sym.n_scnum > 0 ? SymbolClass::externalOther : SymbolClass::other;
}

} // namespace compilerecord
