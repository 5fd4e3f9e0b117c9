// Reduction of a differing program (see reducer.h).
#include "reducer.h"

namespace {

// Shrinks a differing program greedily: a file is cut into pieces that keep their separators, runs
// of pieces are left out, and a trial replaces the program only if judging it gives the same
// signature. Lines go first, then blank-separated pieces, and both are repeated until a full round
// removes nothing.
std::vector<std::string> split(const std::string &text, char at)
{
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(at, pos);
        if (end == std::string::npos)
            end = text.size() - 1;
        pieces.push_back(text.substr(pos, end + 1 - pos));
        pos = end + 1;
    }
    return pieces;
}

// Leaves out the pieces from skip_from up to but not including skip_to, which may lie past the
// end.
std::string joined(const std::vector<std::string> &pieces, size_t skip_from, size_t skip_to)
{
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (i < skip_from || i >= skip_to)
            text += pieces[i];
    return text;
}

// Takes chunks of the pieces of one file out, halving the chunk size,
// while still keeps the difference.
template <class Keeps>
bool shrink(pp_program &p, size_t file, char at, Keeps still)
{
    bool changed = false;
    std::vector<std::string> pieces = split(p.files[file].text, at);
    // With 8 pieces the chunk sizes are 5, 2 and 1.
    for (size_t chunk = pieces.size() / 2 + 1; chunk >= 1; chunk /= 2) {
        for (size_t from = 0; from < pieces.size();) {
            pp_program trial = p;
            trial.files[file].text = joined(pieces, from, from + chunk);
            if (still(trial)) {
                p = trial;
                // from stays put after a success, as the following pieces have moved down to it.
                pieces = split(p.files[file].text, at);
                changed = true;
            } else {
                from += chunk;
            }
        }
        if (chunk == 1)
            break;
    }
    return changed;
}

} // namespace

pp_program reduce_program(const judge_setup &setup, const pp_program &program, const std::string &signature)
{
    auto still = [&](const pp_program &trial) { return judge_program(setup, trial).signature == signature; };
    pp_program p = program;
    // Ends because each accepted trial removes at least one character.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t f = 0; f < p.files.size(); ++f)
            changed |= shrink(p, f, '\n', still);
        for (size_t f = 0; f < p.files.size(); ++f)
            changed |= shrink(p, f, ' ', still);
    }
    return p;
}
