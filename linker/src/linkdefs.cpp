// SECTION and STACK records and the lookups by name.
#include "linkdefs.h"

#include "textutil.h"

// Prints the directive records for the state dump, adds directive places to message text, and
// looks records up by name with linear scans. A scan answers through the caller's iterator, which
// may be dereferenced only after a return of 1.
void SectionDesc::print(std::ostream &out) const
{
    out << "SectionDesc:  cName=" << cName << ", cLoadMemory=" << cLoadMemory
        << ", cRunMemory=" << cRunMemory << '\n';
}

void StackDesc::print(std::ostream &out) const
{
    out << "StackDesc:  cSize=" << hexString(cSize, 4) << ", cRunMemory=" << cRunMemory << '\n';
}

std::string withPlace(const std::string &text, const std::string &place, const std::string &otherPlace)
{
    // With no place at all the text goes back untouched, trailing blanks included.
    if (place.empty() && otherPlace.empty())
        return text;
    std::string out = text;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    // Tested after the blanks are dropped, so "Clash. " still counts as a sentence.
    const bool sentence = !out.empty() && out.back() == '.';
    std::string other = otherPlace.empty() ? std::string() : "the other in " + otherPlace;
    // substr(1) drops the small "t" for a capital: "Clash." with only '$b:4' gives "Clash. The
    // other in $b:4."
    if (place.empty())
        return out + (sentence ? " T" + other.substr(1) + "." : " (" + other + ")");
    out += (sentence ? " In " : " in ") + place;
    if (!other.empty())
        out += " (" + other + ")";
    return sentence ? out + "." : out;
}

int findMemory(std::list<Memory> &memories, std::list<Memory>::iterator &pos, const std::string &name)
{
    for (pos = memories.begin(); pos != memories.end(); ++pos) {
        if (pos->name() == name)
            return 1;
    }
    return 0;
}

int findMemory(const std::list<Memory> &memories, std::list<Memory>::const_iterator &pos,
               const std::string &name)
{
    for (pos = memories.begin(); pos != memories.end(); ++pos) {
        if (pos->name() == name)
            return 1;
    }
    return 0;
}

// The iterator points into the vector, so adding a description may invalidate it.
int findSectionDesc(const std::vector<SectionDesc> &descs, std::vector<SectionDesc>::const_iterator &pos,
                    const std::string &name)
{
    for (pos = descs.begin(); pos != descs.end(); ++pos) {
        if (pos->name() == name)
            return 1;
    }
    return 0;
}
