/*
 * Runs the preprocessor inside the test process on files in a temporary directory. The constructor
 * makes the directory, writes fill it, and a run changes into it, hands the driver three temporary
 * streams and collects what they received. The directory goes with its object, so results are
 * returned as strings. The working directory is shared by the whole process, so runs must not
 * overlap.
 */
#include "pp_harness.h"

#include "driver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string slurp(FILE *f)
{
    std::string text;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

// Creates each parent in turn: "/tmp/d/a/b.c" tries /tmp, /tmp/d and /tmp/d/a. The last component
// has no slash after it and is left to the caller. Results are ignored because the leading
// directories usually exist already.
void make_dirs(const std::string &path)
{
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0777);
}

} // namespace

pp_scratch::pp_scratch()
{
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char templ[] = "/tmp/tqcpp-test.XXXXXX";
    if (!mkdtemp(templ))
        throw std::runtime_error("mkdtemp failed");
    m_dir = templ;
}

pp_scratch::~pp_scratch()
{
    std::string cmd = "rm -rf '" + m_dir + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
}

std::string pp_scratch::write(const std::string &rel, const std::string &text) const
{
    std::string path = m_dir + "/" + rel;
    make_dirs(path);
    std::ofstream f(path, std::ios::binary);
    f << text;
    return path;
}

std::string pp_scratch::read(const std::string &rel) const
{
    std::ifstream f(m_dir + "/" + rel, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool pp_scratch::exists(const std::string &rel) const
{
    struct stat st;
    return stat((m_dir + "/" + rel).c_str(), &st) == 0;
}

pp_result pp_scratch::run(const std::vector<std::string> &args, const std::string &stdin_text) const
{
    char old_dir[4096];
    if (!getcwd(old_dir, sizeof old_dir))
        throw std::runtime_error("getcwd failed");
    if (chdir(m_dir.c_str()) != 0)
        throw std::runtime_error("chdir failed");
    FILE *in = std::tmpfile();
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    std::fwrite(stdin_text.data(), 1, stdin_text.size(), in);
    // Without this the driver would start reading at the end of the text.
    std::rewind(in);
    std::vector<const char *> argv;
    argv.push_back("tqcpp");
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    // The closing null is not counted in the argument count passed below.
    argv.push_back(nullptr);
    pp_result r;
    r.status = tqcpp_run(static_cast<int>(argv.size() - 1), argv.data(), tqcpp_streams{in, out, err});
    std::fflush(out);
    std::fflush(err);
    r.out = slurp(out);
    r.err = slurp(err);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    if (chdir(old_dir) != 0)
        throw std::runtime_error("chdir back failed");
    return r;
}

pp_result preprocess(const std::string &text, const std::vector<std::string> &options)
{
    pp_scratch s;
    s.write("t.c", text);
    std::vector<std::string> args = options;
    args.insert(args.begin(), "t.c");
    return s.run(args);
}

std::string strip_markers(const std::string &out)
{
    std::string result;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t nl = out.find('\n', pos);
        // One past the newline, so kept lines retain theirs; an unterminated last line runs to the
        // end.
        size_t end = nl == std::string::npos ? out.size() : nl + 1;
        if (out.compare(pos, 6, "#line ") != 0)
            result.append(out, pos, end - pos);
        pos = end;
    }
    return result;
}
