// Version banners.
#include "banners.h"

// Each function returns a string literal, which lasts for the whole run and is not the caller's to
// free; the version is spelled out in every banner, so they change together.
const char *linkerBanner() { return "TQLINK 2.60, Linker"; }
const char *librarianBanner() { return "TQLIB 2.60, Librarian"; }
const char *codConverterBanner() { return "TQ2COD 2.60, COFF to COD File Converter"; }
const char *codShortBanner() { return "TQ2COD 2.60"; }
const char *hexConverterBanner() { return "TQ2HEX 2.60, COFF to HEX File Converter"; }
const char *copyrightBanner() { return "tq 8-bit toolchain. Provided as is, without warranty."; }
const char *coffDumpBanner() { return "TQCOFF 2.60, COFF Dump Utility"; }
const char *codDumpBanner() { return "TQCOD 2.60, COD Dump Utility"; }
const char *disassemblerBanner() { return "TQDIS 2.60, COFF Disassembler"; }
