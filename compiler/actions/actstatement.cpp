// Statement rules without value.
#include "actstatement.h"

#include "cpp.h"
#include "gencalls.h"
#include "genframe.h"
#include "genpragma.h"
#include "olayer.h"
#include "pcodell.h"
#include "symtbl.h"

// Passes each covered statement node on to the generator or output-layer call for its kind, with
// the matching part of node->data. Nothing is written back into the node, since these statements
// carry no value.
void actDeclaration(PcodellNode *node)
{
    if ((node->data.decl.flags & DECL_EXTERN) != 0)
        return;
    SymtblEntry *sym = node->data.decl.sym;
    ocAddDecl(sym, sym->idata, node->pos);
}

void actFunctionBegin(PcodellNode *node)
{
    genFunctionPrologue(node->data.funct.sym, node->data.funct.paramBytes, node->data.funct.localBytes, node->pos);
}

void actFunctionEnd(PcodellNode *node)
{
    // The byte counts come from this node, not from the prologue's, so both nodes must agree on
    // them.
    genFunctionEpilogue(node->data.funct.sym, node->data.funct.paramBytes, node->data.funct.localBytes,
                        node->data.funct.retSize, node->pos);
}

void actBlockBegin(PcodellNode *node) { ocAddBBlock(node->pos); }

void actBlockEnd(PcodellNode *node) { ocAddEBlock(node->pos); }

void actInlineAsm(PcodellNode *node) { ocAddInlineAsm(node->data.inlineAsm.list); }

void actPragma(PcodellNode *node)
{
    Pragma pragma = node->data.pragma;
    genPragma(&pragma, node->pos);
}

void actJump(PcodellNode *node) { genJump(node->data.stmt.label, node->pos); }

void actLabel(PcodellNode *node) { ocAddLabel(node->data.label.sym, node->pos); }
