// Units of declarations: the actions of the declaration, pragma and no-op
// statement rules, tree by tree.
#include "declarations.h"

#include "driver.h"
#include "genpragma.h"
#include "olayer.h"
#include "pcodell.h"
#include "symtbl.h"

int isDeclarationUnit(const PcodellList *list)
{
    for (const PcodellList *item = list; item != nullptr; item = item->next) {
        const int opcode = item->tree != nullptr ? item->tree->opcode : static_cast<int>(I_NOP);
        if (opcode != I_DECL && opcode != I_PRAGMA && opcode != I_NOP)
            return 0;
    }
    return 1;
}

void generateDeclarations(PcodellList *list)
{
    for (PcodellList *item = list; item != nullptr; item = item->next) {
        PcodellNode *tree = item->tree;
        if (tree == nullptr)
            continue;
        makePositionCurrent(tree->pos);
        switch (tree->opcode) {
        case I_DECL:
            // An extern declaration emits nothing; every other one its
            // variable with the initial values the translation gave it.
            if ((tree->data.decl.flags & DECL_EXTERN) == 0) {
                SymtblEntry *sym = tree->data.decl.sym;
                ocAddDecl(sym, sym->idata, tree->pos);
            }
            break;
        case I_PRAGMA: {
            Pragma pragma = tree->data.pragma;
            genPragma(&pragma, tree->pos);
            break;
        }
        default:
            break;
        }
    }
}
