// Names of compiler-made labels, the targets of break and continue, and the
// file-scope aliases of static parameters, in the translation layer.
#ifndef TRNLABELS_H
#define TRNLABELS_H

struct SymtblEntry;
struct Type;

// A new label name "#<base>_lbl<nnnnn>" from the compilation's one counter;
// the caller owns the text (free it with std::free).
char *makeLabelName(const char *base);
// A new label of the current function's label scope named by makeLabelName.
SymtblEntry *makeLabel(const char *base);

// The targets of 'break' and 'continue', innermost on top. Loops and switch
// statements push and pop them in pairs; popping an empty stack is an
// internal error.
void pushBreakLabel(SymtblEntry *label);
void popBreakLabel();
void pushContinueLabel(SymtblEntry *label);
void popContinueLabel();
// The innermost target, or null when there is none.
SymtblEntry *topBreakLabel();
SymtblEntry *topContinueLabel();

// The file-scope alias "#<function>:<number>" through which a static
// parameter is passed; made on first use, the same symbol afterwards. A new
// alias has the type, the function's linkage, and the storage static when the
// function is static, else none.
SymtblEntry *makeAliasSymbol(SymtblEntry *function, Type *type, int number);

#endif
