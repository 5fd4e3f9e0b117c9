// Runs the preprocessor in-process on files in a scratch directory and
// captures its output, diagnostics and status.
#ifndef TQCPP_TEST_PP_HARNESS_H
#define TQCPP_TEST_PP_HARNESS_H

#include <string>
#include <vector>

struct pp_result {
    int status = 0;
    std::string out;  // standard output
    std::string err;  // standard error
};

class pp_scratch {
public:
    pp_scratch();
    ~pp_scratch();
    const std::string &dir() const { return m_dir; }
    // Writes a file (creating its directories) under the scratch directory.
    std::string write(const std::string &rel, const std::string &text) const;
    std::string read(const std::string &rel) const;
    bool exists(const std::string &rel) const;
    // Runs tqcpp with the arguments, in the scratch directory.
    pp_result run(const std::vector<std::string> &args, const std::string &stdin_text = "") const;

private:
    std::string m_dir;
};

// Preprocesses one text as the file "t.c" with extra options; returns the run.
pp_result preprocess(const std::string &text, const std::vector<std::string> &options = {});
// The output without its line markers.
std::string strip_markers(const std::string &out);

#endif
