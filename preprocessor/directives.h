// "#include" with its search of directories, "#line", "#error" and the
// conditional directives.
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

// Results of the conditional handlers.
enum cond_result { COND_FALSE = 0, COND_TRUE = 1, COND_UNMATCHED = 2 };
cond_result do_if();
cond_result do_ifdef();
cond_result do_elif();
cond_result do_else();
cond_result do_endif();

// Resets the include directories and the conditional depth for a new run.
void directives_reset();

#endif
