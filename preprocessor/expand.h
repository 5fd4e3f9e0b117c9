// Expansion of a macro name met by the scanner: argument collection and the
// push of the expansion text.
//
// Arguments are collected token by token (a line break is a blank; a
// comment, // too, a blank), the variadic rest as well. More arguments than
// parameters are "macro '%s' expects %d arguments, but %d found"; an empty
// list takes white space and comments. An argument used without # or ## is
// macro-replaced on its own before it is inserted (expand_argument: its text
// read in ordinary text with the output caught), so what it expands to
// (commas, parentheses, a function-like macro's name) counts when the body is
// read again, and a call begun in it must end in it ("call of macro '%s' does
// not end in the argument": the call is dropped). Calls nested deeper than 64
// arguments insert them as collected instead (the expansion still reads them
// again), to bound the stack. A call whose arguments nest parentheses (calls
// included) more than 4096 deep is read to its end and dropped ("parentheses
// nested more than 4096 levels deep in the arguments of macro '%s'"). The end
// of the input inside arguments, also at the end of an included file, ends
// the run with status 255.
//
// A call in an expansion text whose arguments read as their own text (no
// comment, line break, NUL byte or token too large in them, the same names
// hidden throughout) has them taken at once (read_plain_call in scan.l): the
// commas and the closing parenthesis found past literals. Its arguments keep
// a map of where their parentheses match, which an argument inserted as it
// stands carries into the expansion text, so the calls nested in it are read
// from the map, not scanned again: calls nested in each other's arguments
// (f(f(f(...)))) take time about linear in the depth.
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

// What the scanner's state call_paren saw while looking for '(', and where
// the call being read has got to.
struct call_paren_scan {
    int outer_state = 0;   // the state the scanner was in before
    int newlines = 0;      // newlines passed over (only in ordinary text)
    bool skipped = false;  // blanks or comments passed over
    bool separated = false;  // a separator before an inserted argument passed over
    int bol = 0;           // whether the next character starts a line
    // Set from the name to the end of the call: the sources left meanwhile
    // are noted in what follows.
    bool reading = false;
    const std::string *name = nullptr;
    // The names hidden at the name, and the names hidden in the body text of
    // every expansion out of whose argument the call has reached: a call that
    // begins in an argument (or in text an argument's names expanded to) and
    // ends beyond it belongs to the body text the argument was inserted into.
    hidden_names name_hidden;
    // The argument of the current source that the call's text lies in so far
    // (source 0: none, or the call has left it), by where it ends.
    uint64_t arg_source = 0;
    size_t arg_end = 0;
};
extern call_paren_scan g_call_paren;

#endif
