// String literals: one program-memory symbol per literal (equal literals
// share one while string merging is on) and, at the end of the unit, the
// ".stringtable" section with the declarations of the literals in use.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "cerror.h"
#include "cpp.h"
#include "driver.h"
#include "interhl.h"
#include "lifepool.h"
#include "pcodell.h"
#include "symtbl.h"
#include "tqassert.h"
#include "trndecl.h"
#include "trnentry.h"
#include "trninit.h"
#include "trnlayer.h"
#include "trnsizelimits.h"
#include "type.h"

namespace {

char kStringTableSection[] = ".stringtable";

// The unit's literals, oldest first, and the literal of each text for merging.
std::vector<SymtblEntry *> sLiterals;
std::unordered_map<std::string, SymtblEntry *> sByText;
// The literals' texts: the symbols point to them for the rest of the run.
TextPool sTexts;


} // namespace

PcodellNode *translateStringLiteral(const HlString &literal, SourcePos pos)
{
    TQ_ASSERT(literal.text != NULL);
    // Literals are equal when they are of one kind and all their characters
    // are equal, those after a NUL too.
    const std::string text = (literal.wide ? "L" : "\"") + std::string(literal.text, literal.length);
    SymtblEntry *sym = nullptr;
    if (isStringMerging()) {
        auto found = sByText.find(text);
        if (found != sByText.end())
            sym = found->second;
    }
    if (sym == nullptr) {
        sym = newStringSymbol(literal.wide ? literal.length / 2 : literal.length, literal.wide);
        sym->literal = sTexts.copy(literal.text, literal.length);
        sym->literalLength = literal.length;
        sLiterals.push_back(sym);
        // A literal is an object in program memory too.
        checkObjectSize(nullptr, ROM_LOC, sizeofType(sym->data.var.type));
        if (isStringMerging())
            sByText.emplace(text, sym);
    }
    ++sym->refCount;
    PcodellNode *node = trnIdentifier(sym, pos);
    node->type = copyType(sym->data.var.type);
    return node;
}

PcodellList *makeStringTable()
{
    if (sLiterals.empty())
        return nullptr;
    const SourcePos pos = makeSourcePos(currentLine, currentFileName);
    Pragma section{};
    section.kind = PRAGMA_SECTION;
    section.section.type = SECTION_ROMDATA;
    section.section.name = kStringTableSection;
    PcodellList *list = newPcodellListItem(trnPragma(section, pos));
    PcodellList *last = list;
    // Newest literal first.
    for (auto it = sLiterals.rbegin(); it != sLiterals.rend(); ++it) {
        if ((*it)->refCount == 0)
            continue;
        appendPcodellList(last, translateDeclarationNode(*it, pos));
        while (last->next != nullptr)
            last = last->next;
    }
    return list;
}

void resetStringLiterals()
{
    sLiterals.clear();
    sByText.clear();
}
