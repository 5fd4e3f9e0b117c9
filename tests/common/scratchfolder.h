// A fresh folder for one test and the files in it, for tests of programs
// and libraries that write files: made under the test's temporary folder,
// removed with what it holds when the test ends.
#ifndef TESTS_COMMON_SCRATCHFOLDER_H
#define TESTS_COMMON_SCRATCHFOLDER_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace scratch {

// The whole text of a file (empty when it cannot be read).
inline std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the text as the whole file.
inline void put(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class Folder {
public:
    // A folder named <stem>.XXXXXX; path() is empty when none could be made.
    explicit Folder(const std::string &stem = "scratch")
    {
        cPath = testing::TempDir() + stem + ".XXXXXX";
        if (mkdtemp(&cPath[0]) == nullptr)
            cPath.clear();
    }
    ~Folder()
    {
        if (!cPath.empty())
            std::system(("rm -rf '" + cPath + "'").c_str());
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    std::string operator/(const std::string &name) const { return cPath + "/" + name; }
    const std::string &path() const { return cPath; }
    // Names of the files in it, sorted, one per line.
    std::string listing() const
    {
        std::string result;
        if (FILE *pipe = popen(("ls -A '" + cPath + "'").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                result += buffer;
            pclose(pipe);
        }
        return result;
    }

private:
    std::string cPath;
};

} // namespace scratch

#endif
