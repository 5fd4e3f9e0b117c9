// Mutation fuzzing of the reader: damaged copies of valid images are either
// read or refused with a message (or end the program through a fatal report,
// as a name missing from the string table does); they never crash, hang or
// exhaust memory, and whatever is read is written and read back unchanged.
//
// Each input runs in a child process, so a fatal report ends only the child.
// The run is deterministic: the same inputs on every machine, whatever its
// speed or load.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "testutil.h"
#include "toolmsg.h"

namespace {

constexpr int kInputs = 3000;
// A guard against an input that hangs the reader, far above what one input
// needs (microseconds) on any machine.
constexpr unsigned kSecondsPerInput = 60;

std::vector<std::string> seeds()
{
    std::vector<std::string> images;
    Coff sample = sampleObject();
    sample.preWrite();
    images.push_back(writeImage(sample));
    images.push_back(smallImage().str());
    images.push_back(legacyImage());
    // A stripped image: sections and strings, no symbols.
    Coff stripped = sampleObject();
    stripped.cSymbolTbl.clear();
    stripped.cAuxType.clear();
    stripped.cReloc.clear();
    stripped.cLineInfo.clear();
    stripped.preWrite();
    images.push_back(writeImage(stripped));
    return images;
}

// The n-th input: a seed with a few mutations, the same on every run.
std::string mutant(const std::vector<std::string> &images, int n)
{
    std::mt19937 rng(static_cast<std::uint32_t>(n) * 2654435761u + 17);
    std::string bytes = images[rng() % images.size()];
    static const std::uint32_t interesting[] = {0, 1, 2, 4, 16, 18, 20, 36, 0x7F, 0x80, 0xFF, 0x100,
                                                0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF,
                                                0x80000000, 0xFFFFFFF0, 0xFFFFFFFF};
    const int mutations = 1 + static_cast<int>(rng() % 6);
    for (int m = 0; m < mutations && !bytes.empty(); ++m) {
        const std::size_t at = rng() % bytes.size();
        switch (rng() % 8) {
        case 0:  // flip a bit
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
            break;
        case 1:  // a random byte
            bytes[at] = static_cast<char>(rng());
            break;
        case 2:  // an interesting 16-bit value
        case 3: {  // an interesting 32-bit value, often in the headers
            const std::uint32_t v = interesting[rng() % (sizeof interesting / sizeof interesting[0])];
            const std::size_t where = (rng() % 2) ? at : rng() % std::min<std::size_t>(bytes.size(), 36 + 40 * 3);
            const int width = (rng() % 2) ? 2 : 4;
            for (int b = 0; b < width && where + b < bytes.size(); ++b)
                bytes[where + b] = static_cast<char>(v >> (8 * b));
            break;
        }
        case 4:  // cut the file
            bytes.resize(at);
            break;
        case 5:  // grow the file with garbage
            for (int b = static_cast<int>(rng() % 64); b > 0; --b)
                bytes.push_back(static_cast<char>(rng()));
            break;
        case 6: {  // a field of a section header, found through the file header
            if (bytes.size() < 20)
                break;
            auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])); };
            const std::size_t headers = 20 + (byte(16) | byte(17) << 8);
            const std::size_t count = byte(2) | byte(3) << 8;
            if (count == 0)
                break;
            static const int fields[] = {0, 4, 16, 20, 24, 28, 32, 34, 36};
            const std::size_t where = headers + 40 * (rng() % count) + fields[rng() % 9];
            const std::uint32_t v = (rng() % 2) ? interesting[rng() % (sizeof interesting / sizeof interesting[0])]
                                                : rng() % 300;
            for (int b = 0; b < 4 && where + b < bytes.size(); ++b)
                bytes[where + b] = static_cast<char>(v >> (8 * b));
            break;
        }
        default: {  // the class, type, aux count or name of a symbol entry
            if (bytes.size() < 20)
                break;
            auto u32 = [&](std::size_t i) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
                       static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 16 |
                       static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24;
            };
            const std::uint32_t symptr = u32(8), nsyms = u32(12);
            if (nsyms == 0 || nsyms > 100000)
                break;
            const std::size_t entry = symptr + 18 * static_cast<std::size_t>(rng() % nsyms);
            if (entry + 18 > bytes.size())
                break;
            static const unsigned char classes[] = {2, 3, 6, 10, 12, 15, 100, 101, 102, 103, 107, 109};
            switch (rng() % 4) {
            case 0:
                bytes[entry + 17] = static_cast<char>(rng() % 4);
                break;
            case 1:
                bytes[entry + 16] = static_cast<char>(classes[rng() % sizeof classes]);
                break;
            case 2:
                bytes[entry + 14] = static_cast<char>(rng() % 2 ? 0x20 : 0x30 | (rng() % 11));
                break;
            default:  // a string-table name with a random offset
                for (int b = 0; b < 4; ++b)
                    bytes[entry + b] = 0;
                bytes[entry + 4] = static_cast<char>(rng() % 80);
                break;
            }
            break;
        }
        }
    }
    return bytes;
}

// One input, inside the child: read it, and when it reads, check, dump,
// measure and write it, and read what was written again.
void exercise(const std::string &bytes)
{
    std::unique_ptr<Coff> coff = readImage(bytes, "fuzz.o");
    if (!coff)
        return;
    coff->verify();
    std::ostringstream text;
    coff->print(text);
    const std::uint32_t size = coff->size();
    std::ostringstream first;
    if (!coff->write(first, 0))
        return;
    if (first.str().size() != size)
        _exit(3);
    std::unique_ptr<Coff> again = readImage(first.str(), "fuzz.o");
    if (!again)
        _exit(4);
    std::ostringstream second;
    if (!again->write(second, 0) || second.str() != first.str())
        _exit(5);
}

TEST(CoffFuzz, DamagedImagesAreReadOrRefused)
{
    const std::vector<std::string> images = seeds();
    int next = 0;
    int children = 0;
    while (next < kInputs) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        std::cout.flush();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(progress[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setQuiet(1);
            for (int n = next; n < kInputs; ++n) {
                if (write(progress[1], &n, sizeof n) != sizeof n)
                    _exit(6);
                alarm(kSecondsPerInput);
                exercise(mutant(images, n));
            }
            _exit(0);
        }
        ++children;
        close(progress[1]);
        int started = next;
        int n;
        while (read(progress[0], &n, sizeof n) == sizeof n)
            started = n;
        close(progress[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            break;  // all inputs done
        if (WIFEXITED(status) && WEXITSTATUS(status) == 255) {
            next = started + 1;  // a fatal report: that input is done
            continue;
        }
        const std::string path = testing::TempDir() + "coff_fuzz_failure.o";
        std::ofstream(path, std::ios::binary) << mutant(images, started);
        FAIL() << "input " << started << " ended the reader with "
               << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                       : "status " + std::to_string(WEXITSTATUS(status)))
               << "; saved as " << path;
    }
    RecordProperty("children", children);
}

} // namespace
