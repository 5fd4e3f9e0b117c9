// A stand-in for the preprocessor in the compiler's driver tests. It reads the
// preprocessor's command line, records it, and copies its input to the
// output file behind a line marker.
//
// Environment:
//   FAKE_TQCPP_LOG     file that receives one line per argument (argv[0] included)
//   FAKE_TQCPP_STATUS  exit status to end with (default 0); nothing is written
//                      when it is not 0
//   FAKE_TQCPP_ERRTEXT text appended to the error file named after -e
//   FAKE_TQCPP_RUN     a shell command run first (what another program does
//                      while the preprocessor runs), in the current folder
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (const char *log = std::getenv("FAKE_TQCPP_LOG")) {
        if (std::FILE *f = std::fopen(log, "w")) {
            for (int i = 0; i < argc; i++)
                std::fprintf(f, "%s\n", argv[i]);
            std::fclose(f);
        }
    }
    if (const char *command = std::getenv("FAKE_TQCPP_RUN")) {
        if (std::system(command) != 0)
            std::fprintf(stderr, "fake_tqcpp: '%s' failed\n", command);
    }
    std::string input, output, errors;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        const bool takesValue = !std::strcmp(arg, "--include") || !std::strcmp(arg, "--define") ||
                                !std::strcmp(arg, "-i");
        if (takesValue && i + 1 < argc) {
            i++;
        } else if (!std::strcmp(arg, "-o") && i + 1 < argc) {
            output = argv[++i];
        } else if (!std::strcmp(arg, "-e") && i + 1 < argc) {
            errors = argv[++i];
        } else if (arg[0] != '-') {
            input = arg;
        }
    }
    if (const char *text = std::getenv("FAKE_TQCPP_ERRTEXT")) {
        if (std::FILE *f = std::fopen(errors.c_str(), "a")) {
            std::fputs(text, f);
            std::fclose(f);
        }
    }
    const char *status = std::getenv("FAKE_TQCPP_STATUS");
    if (status && std::atoi(status) != 0)
        return std::atoi(status);

    std::FILE *in = std::fopen(input.c_str(), "r");
    if (!in) {
        std::fprintf(stderr, "fake_tqcpp: cannot open '%s'\n", input.c_str());
        return 255;
    }
    std::FILE *out = std::fopen(output.c_str(), "w");
    if (!out) {
        std::fclose(in);
        std::fprintf(stderr, "fake_tqcpp: cannot write '%s'\n", output.c_str());
        return 255;
    }
    std::fprintf(out, "#line 1 \"%s\"\n", input.c_str());
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 255;
}
