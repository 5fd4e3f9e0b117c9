// The compiler's own object model and writer: a COFF object file in memory
// (CoffFile), its names and string table, its layout and the writing of the
// file, with a reader and a text dump for inspection.
//
// The records, sizes and codes are those of the toolchain's COFF format, and
// every record goes to and from its bytes through the format's codec
// (coffrecords.h: encodeRecord, decodeRecord; coffimage.h: the layout of the
// parts and the bounded reading of a file), the one the tools' Coff uses.
// Nothing else of the COFF library is linked.
//
// The object is written through an OutputFile (coff/support/outputfile.h):
// aside, put in place whole, so runs writing one object at once never mix
// their bytes and a signal leaves no part of it. The compiler's own rules stay here: names inline up to 7 (symbols)
// or 6 (sections) characters, the empty name `00 01`, strings never merged,
// the overlay bit in coffScnSetFlags, a section symbol by class alone in
// coffAuxKind. The compiler's tests read its objects back with the tools'
// Coff::make.
#ifndef COFFWRITER_H
#define COFFWRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "coffrecords.h"
#include "poolarray.h"

class OutputFile;

// One 18-byte entry of a symbol table (a symbol or an aux entry) as it lies
// in the file: the format's SymEntry.
using CoffSymbolEntry = SymEntry;

struct CoffFileSection {
    scnhdr header;                   // its counts give the lengths below
    PoolArray<reloc> relocs;         // s_nreloc records
    PoolArray<coff_lineno> lines;    // s_nlnno records
    std::vector<uint8_t> rawData;    // s_size bytes; none for udata and empty sections
};

struct CoffFile {
    std::string name;                        // path of the file to write
    filehdr fileHeader;
    opthdr optHeader;
    std::vector<CoffFileSection> sections;   // section n is element n-1
    std::vector<CoffSymbolEntry> symbols;    // f_nsyms entries, aux entries in place
    std::vector<uint8_t> strings;            // string-table image, length word first
};

// Names. A symbol name of up to 7 characters and a section name of up to 6
// are stored inline, longer ones in the string table (first four bytes 0,
// then the offset). An empty symbol name is stored as the bytes 00 01, so
// that it does not read as a string-table reference. A null entry or text
// leaves the entry as it is.
void coffSetSymbolName(syment *entry, const char *text);
void coffSetSectionName(scnhdr *header, const char *text);
// Appends a copy of the text to the string table under construction and
// returns its offset; equal texts are never merged.
uint32_t coffAddString(const char *text);
// Makes the string table of the object under construction from the texts
// added so far.
void buildStringTable();
// The name a name field holds: its inline text, or the text at its offset
// in the file's string table ("" when the offset is outside it).
std::string coffNameOf(const CoffFile *file, const char name[8]);

// The object under construction. objInit makes it and the emitter's state
// for the object file name, the core family, the device code and the
// generic-core flag: 1 on success, 0 for a missing or empty name (nothing
// is made then).
int objInit(const char *name, uint8_t family, uint8_t device, int generic);
// ".code_", ".idata_", ".udata_" or ".romdata_" (types 1 to 4) followed by
// the base name of the object file name given to objInit. The text lives in
// a buffer that the next call overwrites.
const char *defaultSectionName(uint8_t type);
// The part of a path behind its last '/' or '\', or the whole path.
const char *emitterBaseName(const char *path);

// A new zero-filled object; null after "Out of memory. \n" when memory is
// exhausted.
CoffFile *coffFileNew();
// Assigns the file offsets, the time stamp, f_opthdr and f_magic, and
// points every function's aux entry at its first line-number entry.
void coffFileLayout(CoffFile *file);
// Where the compilation's object goes: the output the driver made for it
// when it checked its outputs (null: none), set while the phases run.
void setObjectOutput(OutputFile *output);
OutputFile *objectOutput();
// What writing an object came to.
enum CoffWriteResult { COFF_WRITTEN, COFF_NOT_OPENED, COFF_NOT_WRITTEN };
// Writes a laid-out object through the driver's output, finished but not
// put in place (the driver does that when the run has decided), or without
// one (a test driving the emitter) under its name, put in place whole at
// once. COFF_WRITTEN; COFF_NOT_OPENED with the host's reason, a sentence,
// in `reason`; COFF_NOT_WRITTEN with the message of the part that failed (a
// format taking the file name) in `failure` and the reason, nothing of the
// object left.
CoffWriteResult coffFileWriteChecked(const CoffFile *file, const char **failure, std::string &reason);
// The same, the failure printed: 1 on success; 0 when the file cannot be
// opened (nothing printed) or a part cannot be written (the message names
// the part and the file).
int coffFileWrite(const CoffFile *file);
void coffFileFree(CoffFile *file);

// Reads a COFF file into a new object; null after a message naming what
// could not be read.
CoffFile *coffFileRead(const char *path);
// Prints the object as text on the standard output.
void coffFilePrint(const CoffFile *file);

// Kind of the aux entry behind a symbol entry (AUX_NONE .. AUX_VAR).
int coffAuxKind(const syment &entry);

// Section flags: one type flag (1 code, 2 idata, 3 udata, 4 romdata) and the
// attribute flags; the type read back (0 for none), and the attributes.
void coffScnSetFlags(scnhdr *header, int type, int absolute, int shared, int overlay, int access);
int coffScnType(const scnhdr &header);
int coffScnIsShared(const scnhdr &header);
int coffScnIsOverlay(const scnhdr &header);
int coffScnIsAbsolute(const scnhdr &header);

// Symbol predicates over n_type (basic type in bits 0-3, six 2-bit derived
// fields from bit 4: 1 pointer, 2 function, 3 array) and n_sclass.
int coffSymIsArray(const syment &entry);
int coffSymIsFunction(const syment &entry);
int coffSymIsTag(const syment &entry);
int coffSymIsSue(const syment &entry);
int coffSymIsSection(const syment &entry);
int coffSymIsRelocatable(const syment &entry);

// File-flag tests.
int coffHasRelocs(const filehdr &header);
int coffIsExecutable(const filehdr &header);
int coffHasLineNumbers(const filehdr &header);
int coffHasSymbols(const filehdr &header);

#endif
