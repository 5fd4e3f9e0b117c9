// Runs a program through tqcpp and the host preprocessor and judges the
// pair of answers.
//
// The host runs as "gcc -E -std=c89 -pedantic -undef -nostdinc -Id d/t.c"
// (the command's words can be given), tqcpp as "tqcpp d/t.c -i d" (the
// program, or its code linked into this one), both in a scratch directory
// holding the program's files under d/. Verdicts:
// - the host accepts without a warning (valid C89): tqcpp must accept, and
//   the C tokens of both outputs must be the same, each in the same file and
//   on the same line (by the line markers; spacing does not count);
// - the host refuses: tqcpp must refuse, with a message at the file and line
//   of the host's first error;
// - the host only warns: tqcpp may accept or refuse (no verdict);
// and in every case tqcpp must end with 0, 1 or 255, print a message exactly
// when it fails, and never report a sanitizer finding or an assertion.
//
// For a wrong argument count the host names the call's closing parenthesis,
// tqcpp the name: a line of the call before the host's counts; for a call
// left open at the end of a file any "end of file" message will do. Each
// difference prints the program's name, its verdict and the first
// difference; the last lines count the programs, the host's refusals and
// warnings and the differences by verdict.
#ifndef TQCPPDIFF_JUDGE_H
#define TQCPPDIFF_JUDGE_H

#include "generator.h"

#include <string>
#include <vector>

struct judge_setup {
    std::string tqcpp;                // path of tqcpp; empty: tqcpp is run in this process
    std::vector<std::string> host;    // the host preprocessor's command before its options
    std::string scratch;              // a directory of this run's own
};

enum class host_answer { clean, warned, refused };

struct judgement {
    host_answer host = host_answer::clean;
    std::string verdict;  // empty when the answers agree, else the kind of difference
    std::string detail;   // what differs
    // The kind of difference more closely (for reductions): the verdict and,
    // for token streams, the texts at the first difference and which of
    // text, file and line differ.
    std::string signature;
};

judgement judge_program(const judge_setup &setup, const pp_program &program);

#endif
