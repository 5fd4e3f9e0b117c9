// The differential table: small C cases compiled by tqcc, linked with the
// run-time fixtures and run in dalvosim, and compiled by the host's C++
// compiler; the values both print must be equal.
//
// A case is a row of a table (tests/runtime/differential_test.cpp):
//
//   {"move16", "s16 R(src) = -2;", "R(copy) = R(src);", {{"s16", "copy"}}}
//
// - Types: the fixed-width names s8, u8, s16, u16, s24, u24, s32, u32 (char
//   8, int 16, short long 24, long 32 bits), plain char, float. Never `int`
//   or `long` themselves: their widths differ on the host.
// - R(name) makes a row's own name (<row>_name); use it for every file-scope
//   name of the row. The results are globals the harness declares (type and
//   name, written R(name) in the row); after the run both sides print them
//   as dalvosim does, "NAME = DECIMAL (0xHEX)" from the bytes in memory (a
//   float in the target's layout). A result of type "rom u8" or "far rom
//   s8" (any type so) lies in program memory; the target's table writes
//   reach it directly.
// - `decls` is file-scope text (globals, helper functions); `body` is the
//   statements of the row's function, which main calls once, rows in table
//   order.
// - The host follows C's integer promotions with a 32-bit int; the target by
//   default promotes nothing (a char operation stays 8 bits; -Oi+ in an
//   option set turns C's promotions on, with a 16-bit int). Write one
//   operation per statement and store each result in a variable of the
//   operands' type: the value is then the same on both sides. Cast mixed
//   signed and unsigned 16- and 24-bit operands explicitly. Write SHR(x, n)
//   for a right shift that may meet a negative value: a negative signed value
//   is shifted in zeros at its promoted width on this system. SHR8(x, n)
//   shifts a byte as a byte (the target's default, no promotion): zeros
//   enter at bit 7 of a signed byte too; SHR8A(x, n) is x >>= n on a byte.
// - CA(t, op, v) is the compound assignment `t op v` (CAB for a bit-field
//   t): on the host the dialect's own arithmetic (diffhost.h), t op v at
//   the common type of the usual arithmetic conversions, with C's integer
//   promotions (16-bit int) when the option set has -Oi+ and without
//   otherwise: the host program is compiled once and run once for each of
//   the two typings the option sets need. Its value v may be a constant as
//   written in C
//   (-7L, 300U): the host types it as the compiler does.
//   TARGET(x, value) is x on the target and the value on the host: for an
//   expression whose meaning hangs on the width of int (the type of 40000 or
//   of 255U, and what follows from it), written with its expected value.
// - rom, near and far are empty words on the host; #pragma lines are kept
//   and ignored there.
//
// Each row's data lies in sections of its own (udata_<row>, idata_<row>);
// a row's data must fit one bank (256 bytes). With -Oa+ (data memory near by
// default) they are access sections: the whole table's data must then fit
// the access bank next to the run-time's. Every row of a table goes into
// one program per side (one compile, one
// link, one simulator run per set of options).
#ifndef DIFFERENTIAL_H
#define DIFFERENTIAL_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace runtime {

struct CCase {
    std::string name;       // a C identifier; the row's function is case_<name>
    std::string decls;      // file-scope declarations and functions
    std::string body;       // statements of the row's function
    std::vector<std::pair<std::string, std::string>> results;    // (type, name) of each result global
};

// The program texts of the table for the target (`access`: the rows'
// sections are access sections, for data memory near by default) and for
// the host.
std::string targetProgram(const std::vector<CCase> &table, bool access);
std::string hostProgram(const std::vector<CCase> &table);

// Runs the table on both sides, the target once per option set (tqcc
// options, e.g. {"-O-"}), each compared with the host program's run in its
// typing (with or without C's integer promotions). Returns one line per
// disagreement ("<option set>: <result>: target <line>, host <line>") or per
// failed step (with the step's output); empty when every value agrees.
std::vector<std::string> runDifferential(const std::vector<CCase> &table,
                                         const std::vector<std::vector<std::string>> &optionSets);

// A 32-bit constant as the rows write it, "0x%08X" without a suffix (the
// host's unsigned long may have 64 bits; the value is cut to 32 first).
std::string hex32(uint32_t v);

} // namespace runtime

#endif
