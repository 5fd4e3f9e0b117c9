// "#include" with its search of directories, "#line", "#error" and the
// conditional directives.
//
// A directive's operands stand on its line; nothing of a faulty directive is
// written: the rest of its line is dropped after the diagnostic.
// - #include: a header name in quotes or angle brackets, written or made by
//   macros, with nothing after it ("extraneous input after #include"; an
//   empty name is "malformed #include directive"). Quoted names are searched
//   in the main file's folder, then the current folder, then the -i folders;
//   angle names only in the -i folders; at most 200 files deep.
// - #ifdef and #ifndef want one name ("identifier expected in #ifdef",
//   "extraneous input after #ifdef").
// - #line: a digit sequence (decimal, whatever its zeros) and a string
//   literal whose value (escapes read) names the file ("line number out of
//   range" past 2147483647).
// - #error: its message starts after the blanks that follow its name.
// - Conditionals: in a skipped group only directive names count (a nested
//   #if's expression, an #elif after a group was taken, are not read); a
//   second #else and an #elif after #else are "#else after #else" and "#elif
//   after #else". A file ends every conditional it opened: one left open is
//   "#if without matching #endif" (with the directive's name) at its line,
//   and a file cannot close its includer's ("#else without matching #if"); a
//   stray #else or #elif is reported and leaves the text written.
#ifndef TQCPP_DIRECTIVES_H
#define TQCPP_DIRECTIVES_H

#include <string>
#include <vector>

// Deepest nesting of included files; one more is refused with a diagnostic.
const int MAX_INCLUDE_DEPTH = 200;

// Directory of the main input file; empty when the standard input is read
// (quoted includes then start with the current directory).
extern std::string source_file_dir;
extern bool source_file_dir_set;

// System include directories, each ending in '/', in search order.
const std::vector<std::string> &sysinclude_dirs();
void add_sysinclude_list(const std::string &list);
void add_sysinclude_dir(const std::string &dir);

void do_include();
void do_line();
// Reports the "#error" line; the caller then ends the run with status 1.
void do_error();

// Handlers of the rest of a conditional directive's line, where it counts.
// do_if and do_elif evaluate the expression and tell whether the group is
// taken; do_ifdef tests the name (negated for "#ifndef"); do_else and
// do_endif check that nothing follows.
bool do_if();
bool do_ifdef(bool negate);
bool do_elif();
void do_else();
void do_endif();

// The open conditionals: one level per "#if", "#ifdef" or "#ifndef" whose
// "#endif" has not come, with the state the scanner returns to there.
struct cond_level {
    int saved_state;
    long line;          // of the opening directive
    std::string name;   // "if", "ifdef" or "ifndef"
    bool seen_else;
    std::string file;   // the file name then (a "#line" may change it)
};
void cond_open(int saved_state, const std::string &name, long line);
// Whether the innermost level was opened in the file being read: a file
// closes only the conditionals it opened.
bool cond_open_in_file();
cond_level &cond_innermost();
void cond_close();
// Reports "#else", "#elif" or "#endif" without an open level in the file,
// and "#else" or "#elif" after an "#else".
void cond_unmatched(const std::string &name);
void cond_after_else(const std::string &name);
// A file begins, or ends: the levels it leaves open are reported (at the
// line of their directives) and closed; true when there were any.
void cond_file_begin();
bool cond_file_end();
void cond_reset();

// Resets the include directories and the conditionals for a new run.
void directives_reset();

#endif
