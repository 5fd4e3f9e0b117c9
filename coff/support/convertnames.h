// The names of the files the converters make of an executable, taken from
// the executable's name as the converters are given it. tq2cod and tq2hex
// name their outputs here, and so does the linker engine when tqlink will
// convert what it links: it checks these names against the link's inputs
// before it writes anything, and the names cannot differ from the ones the
// converters then write.
//
//   build/app.cof  ->  app.cod (current folder), build/app.lst (beside it),
//                      app.hex, or app.hxl and app.hxh (current folder)
#ifndef CONVERTNAMES_H
#define CONVERTNAMES_H

#include <string>
#include <vector>

// The HEX variants (/a), by the codes tq2hex knows them by.
enum {
    HEX_INHX8M = 0,  // one ".hex" file, 16-bit byte addresses
    HEX_INHX8S = 1,  // ".hxl" low bytes and ".hxh" high bytes, 16-bit word addresses
    HEX_INHX32 = 2   // one ".hex" file with extended linear address records
};

// The code of a variant's name ("INHX8M", "INHX8S", "INHX32", upper case as
// written); -1 for any other text.
int hexFormatCode(const std::string &name);

// The COD file: the executable's whole base name and ".cod", in the current
// folder.
std::string codFileName(const std::string &coffName);
// The listing: beside the executable, its base name and ".lst".
std::string listFileName(const std::string &coffName);
// The base name the HEX files carry: the executable's, without folder and
// extension (they go to the current folder).
std::string hexBaseName(const std::string &coffName);
// The HEX files of a variant under that base name: ".hex" for INHX8M and
// INHX32, ".hxl" and ".hxh" for INHX8S; none for an unknown code.
std::vector<std::string> hexFileNames(const std::string &baseName, int format);

#endif
