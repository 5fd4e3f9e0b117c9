// The emitter: turns the optimized output-code list into the object file.
//
// emitOCodeList walks the list once; each record adds sections with their
// location counters, raw data, relocation and line-number entries, symbol
// entries with their aux entries, and strings to the emitter's state
// (emitterstate.h). At OC_END the object is assembled, laid out and written
// (coffwriter.h) and the state is freed. With the source listing ("-s") it
// also prints every record behind the source lines before it.
//
// Sections go by name (1050-1054 for a pragma that contradicts a section or
// stands inside a function); instruction words are encoded through ltinst
// (ltinstEncode) with their relocations and line entries; then .file/.eof,
// .list/.nolist, functions with .bf/.ef, labels, variables with their initial
// data, and external entries for the symbols referenced but not defined (an
// array's aux entry records its size and dimensions in 16 bits: 65535 for
// 65536 or more, which the linker reads as an array past 64 KB). Each record
// written leaves the list (ocDisposeEmitted: its pool chunks go back to the
// pool blocks as they empty), so the object's tables grow into the list's
// memory instead of fresh pages.
#ifndef EMITTER_H
#define EMITTER_H

#include <cstdint>

#include "emitterstate.h"

struct IData;
struct Instruction;
struct OCode;
struct SymtblEntry;
struct Type;

// ---- the walk, sections and instructions ----

// Emits every record from the head to the end of the list.
void emitOCodeList(OCode *head);
// Makes the named section (the default section of the type when the name
// is null or empty) the current section of its type: 1; or refuses it: 0
// with the diagnostic number 1050 to 1054 in *diagnostic.
int emitSection(const char *name, uint8_t type, int32_t shared, int32_t overlay, int32_t access,
                int32_t hasAddress, int32_t address, uint32_t *diagnostic);
EmitterSection *newEmitterSection(const char *name, uint8_t type, int32_t shared, int32_t overlay,
                                  int32_t access, int32_t hasAddress, int32_t address);
// Encodes one instruction word into the current code section with its
// relocations and line-number entry: 1, or 0 when it is not emitted (outside
// a function, or a numbered line while no source file is open).
int emitInstruction(const Instruction *instruction, int32_t line);
// Assembles, lays out and writes the object.
void objEnd();
// Frees the object under construction and every table of the state; safe
// when there is none.
void objFinish();
int sectionExists(const char *name);
// The section of that name and its number (internal assertions when none).
EmitterSection *findEmitterSection(const char *name);
int sectionNumber(const char *name);
void printSections();

// ---- symbols, initial data and relocations ----

void objFileBegin(const char *name, int32_t line);
void objFileEnd();
void objListing(int on, int32_t line);
void objFunctionBegin(SymtblEntry *function);
void objFunctionEnd();
// 0 outside a function, else 1.
int emitLabel(SymtblEntry *label);
// The declaration rule of an OC_DECL: the variable (and the alias of a
// static parameter) with its own initial data; nothing for externs,
// functions and aliases on their own.
void emitDeclaration(SymtblEntry *sym);
void emitVariable(SymtblEntry *sym, const IData *data);
void emitTypedef(SymtblEntry *sym);
void objBlockBegin();
void objBlockEnd();
// n_sclass and n_type of a compiler symbol.
uint8_t coffStorageClass(const SymtblEntry *sym);
uint16_t coffSymbolType(const SymtblEntry *sym);
// The aux entry of a variable's entry (the last one appended): aux_arr for
// an array, aux_var for a struct, union or enum, else none.
void addAuxArrOrVar(const SymtblEntry *sym, uint32_t entry);
void addArrayDims(const SymtblEntry *sym, aux_arr *aux);
// Appends a relocation at the section's next item; a waiting one is
// patched when the symbol gets its entry.
void addRelocation(EmitterSection *section, int32_t index, uint16_t type, int16_t offset, SymtblEntry *sym,
                   int waiting);
// addRelocation with an offset of any size: one that the entry's 16 bits
// cannot hold is noted for anchorWideRelocations.
void addRelocationAt(EmitterSection *section, int32_t index, uint16_t type, int32_t offset, SymtblEntry *sym,
                     int waiting);
// Before the external entries: every noted relocation of a symbol defined in
// program memory names a label placed in the symbol's section nearer the
// address (the symbol's name and the distance, "big+32768"); one of another
// symbol keeps its offset cut to 16 bits where the bits it patches come out
// the same, and is an error where they would not.
void anchorWideRelocations();
// Appends a symbol entry without aux entries; its table index.
uint32_t appendSymbolEntry(const char *name, uint32_t value, int16_t scnum, uint16_t type, uint8_t sclass);
// External entries for every symbol still referenced without one.
void populateExternalReferences();
// After every other entry: the record of the options that change how files
// call and address each other, and of the program-memory pointers in the
// types of the external symbols (compilerecord.h; emitterrecord.cpp).
void appendCompileRecord();
// The interface code of a type (compilerecord.h): the sizes of the
// program-memory pointers it holds, and whether a function in it has no
// prototype or takes "...".
uint16_t interfaceCode(const Type *type);

// Index maps: whether the symbol has a table index (and which).
int symbolIndex(SymtblEntry *sym, int32_t *index);
void recordSymbolIndex(SymtblEntry *sym, int32_t index);
// The same for a symbol that should have no index yet: 1 when it had none,
// 0 when it had one (which the new index replaces).
int recordNewSymbolIndex(SymtblEntry *sym, int32_t index);
int typedefIndex(SymtblEntry *sym, int32_t *index);
void recordTypedefIndex(SymtblEntry *sym, int32_t index);
// Waiting references.
int hasReference(SymtblEntry *sym);
// Relocation `index` of the section waits for the symbol's table index.
void addReference(SymtblEntry *sym, EmitterSection *section, uint32_t index);
void removeReference(SymtblEntry *sym);
void resolveReferences(SymtblEntry *sym, int32_t index);
void dumpReferences();

#endif
