// The macro table: records, definition through "#define" and "-d", removal
// through "#undef", and the building of expansion texts.
//
// #define: a comment after the name starts an object-like body; every ','
// of a parameter list has a parameter after it; '#' in a function-like body
// takes a parameter, blanks between allowed ("# operator requires a
// parameter name as operand"), and is an ordinary token in an object-like
// one; "##" at either end of a body is "'##' at either end of the body of
// macro '%s'" (nothing defined). A token made by "##" stays apart from the
// body token after it, a literal made by '#' from a name before it (L#a is
// the name L and a literal).
//
// A macro defined again, by -d or #define, must agree with its definition as
// C has it ("previous definition of macro '%s' does not agree" otherwise; the
// first definition stays): the same kind and parameters, spelling included,
// and the same replacement list, kept as Macro::list for the comparison
// alone: its tokens, a parameter by its name, one blank wherever white space
// (comments, the blanks around "##" and after '#' too) separated two of them,
// none at either end. A -d text, stored as given, is read into that form by
// list_of_text, so -dA=0 agrees with `#define A 0` and -dA with `#define A 1`;
// a predefined macro agrees with no #define.
#ifndef TQCPP_MACRO_H
#define TQCPP_MACRO_H

#include <cstdint>
#include <string>
#include <vector>

enum macro_kind {
    MACRO_ORDINARY = 0,
    MACRO_LINE = 1, // expands to the current line number
    MACRO_FILE = 2, // expands to the current file name as a string literal
};

// A parameter has at most MAX_PARAMS - 1 parameters and a body at most
// MAX_REPLACEMENTS - 1 parameter uses.
const uint32_t MAX_PARAMS = 4096;
const uint32_t MAX_REPLACEMENTS = 4096;
const size_t MACRO_ALLOC_ARG_BLOCK_SZ = 4096;

// One use of a parameter in a body: the argument is inserted at offset; a
// stringized use ("#x") is inserted as the body of a string literal; a use
// pasted to what follows it ("x ## y") gets no separator after it; a pasted
// argument loses its line tags.
struct Replacement {
    uint32_t offset;
    uint32_t param;
    bool stringize;
    bool paste_after;
    bool paste_before;
};

struct Macro {
    struct {
        std::string name;
    } macro;
    bool function_like = false;
    uint32_t num_params = 0;
    std::vector<std::string> params;
    bool variadic = false;
    bool has_body = false;
    std::string body;
    uint32_t num_replacements = 0;
    std::vector<Replacement> replacements;
    uint32_t kind = MACRO_ORDINARY;
    // The replacement list as a definition of the name again is compared
    // with it: its tokens, a parameter by its name, one blank wherever white
    // space (a comment too) separated two of them, none at either end.
    std::string list;
    // Made by the run itself (__LINE__, __STDC__ ...): no "#define" agrees.
    bool predefined = false;
};

Macro *macro_find(const std::string &name);
Macro *macro_new(const std::string &name);
// Defines a predefined or option macro; reports a disagreeing earlier
// definition, which stays.
Macro *macro_define_simple(const std::string &name, const char *text, uint32_t kind);
void macro_delete(const std::string &name);
void macro_table_clear();

// Handles one "-d" option: name, or name=text (text "1" when absent or empty).
void define_option_macro(const std::string &option);

// Handlers of "#define" and "#undef", called in the state define.
void do_define();
void do_undef();

// Where an argument was inserted into an expansion text: the span and the
// parameter.
struct inserted_arg {
    size_t begin;
    size_t end;
    uint32_t param;
    bool raw;  // the argument as collected (not macro-replaced): its pieces apply
};

// The expansion text of a macro call, with the arguments (or none) inserted:
// a parameter's plain use gets the macro-replaced argument (from expanded,
// when given), "#" and "##" get the argument as collected; line is the line
// __LINE__ stands for; inserted, when given, receives where each inserted
// argument (other than a stringized or empty one) stands in the text.
std::string build_expansion_text(const Macro &macro, const std::vector<std::string> *args,
                                 const std::vector<std::string> *expanded, long line,
                                 std::vector<inserted_arg> *inserted = nullptr);

// An argument as the body of a string literal: quotes and backslashes inside
// string and character literals escaped, a bare quote escaped, white space
// runs made one blank, marker bytes removed.
std::string stringize_argument(const std::string &arg);

#endif
