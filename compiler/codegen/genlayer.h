// The code generator's face toward the driver: the interface of the core
// family's code generator and the phases the driver runs through it.
//
// The tree translation calls initCodeGenerator (codegen.h) once the
// predefined types exist; the driver then calls generateCode, runOptimizer,
// the emitter and finishCodeGenerator, each only while no error is counted.
#ifndef GENLAYER_H
#define GENLAYER_H

struct OCode;
struct PcodellList;

// One core family's code generator.
struct CodeGenInterface {
    // Appends the code of every tree of the unit to the open output-code list.
    void (*generate)(PcodellList *list);
    // Optimizes the list; returns its head.
    OCode *(*optimize)(OCode *head);
    // Whatever the family needs at the end (the driver passes 0).
    void (*finish)(int value);
};

// Fills the interface with the Dalvo code generator (the instruction
// selector's driver, selector.h) and declares the target symbols.
void selectorInit(CodeGenInterface *codeGen);
void selectorFinish(int value);

// Opens the output-code list, generates the unit into it and closes it;
// returns the list's head.
OCode *generateCode(PcodellList *list);
// The optimizer's result for the list.
OCode *runOptimizer(OCode *head);
// The family's end, then the output-code list and whatever the emitter left
// are freed.
void finishCodeGenerator(int value);
// Frees the output-code list and the object under construction when a phase
// was abandoned; safe to call at any time.
void releaseCodeGenerator();

#endif
