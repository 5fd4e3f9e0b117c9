// The code generator's entry points that the tree translation calls.
//
// The translation runs before the code generator, so it reaches it only
// through this declaration; the definition belongs to the code generator
// (compiler/codegen/genlayer.cpp) and is resolved when the program is linked.
#ifndef CODEGEN_H
#define CODEGEN_H

// Selects the code generator of the selected device's core family; the tree
// translation calls it once, after the translation table and the predefined
// types are set up and before the tree is translated.
void initCodeGenerator();

#endif
