// Running the tools on a mutant and judging every answer.
#ifndef TOOLMUTATE_TRIAL_H
#define TOOLMUTATE_TRIAL_H

#include <string>
#include <vector>

#include "damage.h"

namespace toolmutate {

// The programs under test, by path, and the hang guard (seconds).
struct Programs {
    std::string tqlib, tqlink, tq2cod, tq2hex;
    int hangLimit = 600;
    bool verbose = false;  // every run is printed with its status and messages
};

// How the runs ended.
struct Tally {
    long runs = 0;
    long succeeded = 0;
    long refused = 0;  // exit status 1
    long fatal = 0;    // exit status 255
    long faults = 0;

    Tally &operator+=(const Tally &other);
};

struct Trial {
    Tally tally;
    std::vector<std::string> faults;  // each names the command and shows its output
    std::string log;                  // with Programs::verbose: every run
};

// Runs the commands that read the damaged file, each sequence in a fresh
// folder holding the mutant's files: a link (and the converters on what it
// wrote), and the librarian's commands on a damaged library or object. Every
// answer must be sound: no hang, no signal, no sanitizer report or
// assertion, exit status 0, 1 or 255; a command that fails leaves every file
// as it was and no new one (but the error map that a link given /m writes
// once placement has run); a command that succeeds writes only its outputs,
// and what it writes is read again: tq2cod and tq2hex convert a linked
// executable, tqlib lists a library it wrote.
Trial tryMutant(const Mutant &mutant, const Programs &programs);

// Links the project as it is (the executable that the damage kinds of the
// converters start from); false with the reason when it does not link.
bool linkProject(const Files &project, const Programs &programs, std::string &executable, std::string &why);

} // namespace toolmutate

#endif
