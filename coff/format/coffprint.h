// Text dumps of the COFF records, for diagnostics and traces. Every printer
// writes complete lines and flushes the stream at each line break.
#ifndef COFFPRINT_H
#define COFFPRINT_H

#include <ostream>

#include "coffrecords.h"

// Multi-line printers.
void printFileHdr(std::ostream &out, const filehdr &r);
void printOptHdr(std::ostream &out, const opthdr &r);
void printScnHdr(std::ostream &out, const scnhdr &r);
void printGnuLineno(std::ostream &out, const gnu_lineno &r);

// One-line printers.
void printReloc(std::ostream &out, const reloc &r);
void printLineno(std::ostream &out, const coff_lineno &r);
void printSyment(std::ostream &out, const syment &r);
void printAuxFile(std::ostream &out, const aux_file &r);
void printAuxScn(std::ostream &out, const aux_scn &r);
void printAuxTag(std::ostream &out, const aux_tag &r);
void printAuxEos(std::ostream &out, const aux_eos &r);
void printAuxFcn(std::ostream &out, const aux_fcn &r);
void printAuxArr(std::ostream &out, const aux_arr &r);
void printAuxEobf(std::ostream &out, const aux_eobf &r);
void printAuxBobf(std::ostream &out, const aux_bobf &r);
void printAuxVar(std::ostream &out, const aux_var &r);

// The one-line printer an entry of a symbol table takes by its aux kind (0
// for a symbol entry).
void printSymEntry(std::ostream &out, const SymEntry &entry, int auxKindOfEntry);

#endif
