// Expansion of a macro name met by the scanner: argument collection and the
// push of the expansion text.
#ifndef TQCPP_EXPAND_H
#define TQCPP_EXPAND_H

#include "scanner.h"

#include <string>

// Offers an identifier to macro expansion. Returns true when the call was
// consumed (and its expansion pushed, or dropped after a diagnostic). Returns
// false when it declines; text then holds what stands for the name in the
// output: the name itself, followed by whatever separated it from the
// character that turned out not to be '('.
bool expand_macro_call(const std::string &name, const name_place &place, std::string &text);

// What the scanner's state call_paren saw while looking for '('.
struct call_paren_scan {
    int outer_state = 0;   // the state the scanner was in before
    int newlines = 0;      // newlines passed over (only in ordinary text)
    bool skipped = false;  // blanks or comments passed over
    int bol = 0;           // whether the next character starts a line
    // A '(' outside this argument of an expansion ends the look without a
    // call (source 0: every '(' counts).
    uint64_t arg_source = 0;
    size_t arg_begin = 0;
    size_t arg_end = 0;
    bool paren_in_arg = false; // the '(' found lies inside that argument
    bool outside_hidden = false; // the name is hidden where the argument was inserted
};
extern call_paren_scan g_call_paren;

#endif
