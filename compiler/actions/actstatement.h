// Actions of the statement rules that carry no value: declarations, function
// begin and end, blocks, pragmas, inline assembly, labels and jumps. The
// grammar's slots call them with the covered node.
#ifndef ACTSTATEMENT_H
#define ACTSTATEMENT_H

struct PcodellNode;

// "stmt: I_DECL": the declaration with its initial values (none for extern).
void actDeclaration(PcodellNode *node);
// "stmt: I_BFUNCT", "stmt: I_EFUNCT": the prologue and the epilogue.
void actFunctionBegin(PcodellNode *node);
void actFunctionEnd(PcodellNode *node);
// "stmt: I_BBLOCK", "stmt: I_EBLOCK".
void actBlockBegin(PcodellNode *node);
void actBlockEnd(PcodellNode *node);
// "stmt: I_ASM": the block's labels and instructions, as written.
void actInlineAsm(PcodellNode *node);
// "stmt: I_PRAGMA": listing and section pragmas.
void actPragma(PcodellNode *node);
// "stmt: I_JMP": an unconditional branch to the node's label.
void actJump(PcodellNode *node);
// "label: I_LABEL": the label placed.
void actLabel(PcodellNode *node);

#endif
