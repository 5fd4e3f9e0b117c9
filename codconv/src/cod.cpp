// Block numbering and writing of a COD file.
//
// Block order: the directories, the code blocks (directory by directory, by
// slot), the symbol table, the source-name table, the line information of
// each directory, the local-variable table, the memory map of each
// directory, the long symbols, the debug messages.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "cod.h"
#include "coffrecords.h"
#include "outputfile.h"
#include "textutil.h"
#include "timestamp.h"
#include "toolmsg.h"
#include "tqassert.h"

namespace {

// Lays out a COD file in two passes that must agree. preWrite() counts the blocks of each table
// and stores the resulting block numbers in the directories; writeStaged() later packs the same
// tables and writes them in the same order, so a block's position in the file is the number stored
// for it. Neither write() nor writeStaged() calls preWrite(), and the directories go out as they
// stand, so the numbering has to come first, with no change to a table in between. write() wraps
// the staged output and puts it in place only after all blocks have been written.
constexpr std::size_t kLocalRecordSize = 16;

// Rounds up, so a partly filled block counts as a whole one: with 32 records per block, 33 records
// give (33 + 31) / 32 = 2, and 0 records give 0.
std::uint32_t blocksFor(std::size_t records, std::size_t perBlock)
{
    return static_cast<std::uint32_t>((records + perBlock - 1) / perBlock);
}

// Blocks of a table of variable-size records: a record opens the next block
// when it does not fit behind the bytes already in the block.
template <class Record>
std::uint32_t variableBlocks(const std::vector<Record> &records)
{
    // Must make the same decisions as VariablePacker::place(), or the pointers after this table
    // would be off. Dividing the total size is not enough, because records do not cross blocks:
    // three records of 260 bytes take 3 blocks, though their 780 bytes would fit in 2.
    std::uint32_t count = 0;
    std::size_t fill = 0;
    for (const Record &record : records) {
        if (count == 0 || fill + record.recordSize() > COD_BLOCK_SIZE) {
            ++count;
            fill = 0;
        }
        fill += record.recordSize();
    }
    return count;
}

// Appends a variable-size record to the packed blocks.
class VariablePacker {
public:
    // Holds a reference to the caller's list, which must outlive the packer; blocks from an
    // earlier table are dropped here.
    explicit VariablePacker(std::vector<Block> &blocks) : cBlocks(blocks) { cBlocks.clear(); }

    // Returns the place for a record of the given size inside the block being filled. The caller
    // must write the record before the next call, which may move the block to the list and start a
    // zeroed one. A size above 512 would not fit even an empty block; long symbols need at most
    // 255 + 7 = 262 bytes and debug messages 255 + 6 = 261.
    unsigned char *place(std::size_t size)
    {
        if (!cStarted || cFill + size > COD_BLOCK_SIZE) {
            if (cStarted)
                cBlocks.push_back(cBlock);
            // A fresh zeroed block, so the unused tail behind the last record is written as zeros.
            cBlock = Block();
            cFill = 0;
            cStarted = true;
        }
        unsigned char *at = cBlock.bytes.data() + cFill;
        cFill += size;
        return at;
    }

    // Hands over the last block, which place() never does itself. Call it once, after the last
    // record; without records it adds nothing, which matches a block count of 0.
    void done()
    {
        if (cStarted)
            cBlocks.push_back(cBlock);
    }

private:
    std::vector<Block> &cBlocks;
    Block cBlock;
    std::size_t cFill = 0;
    bool cStarted = false;
};

// Most significant byte first, whatever the host's byte order: 0x00012345 becomes 00 01 23 45.
void putU32Reversed(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// "%d%b%y" and "%H%M" of the local time, in the C locale.
void stampDate(Directory &dir)
{
    // The month names are spelled out here because strftime's %b would follow the locale the
    // program has set.
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = currentTime();
    std::tm parts{};
    // If the time cannot be converted, Date and Time keep the values they had.
    if (localtime_r(&now, &parts) == nullptr)
        return;
    char text[32];
    // Seven characters, exactly the width of the Date field: 5 March 2024 has tm_year 124 and
    // gives "05Mar24".
    std::snprintf(text, sizeof text, "%02d%s%02d", parts.tm_mday, months[parts.tm_mon % 12],
                  parts.tm_year % 100);
    dir.setDate(text);
    // Hours and minutes as one decimal number: 14:05 is stored as 1405.
    dir.Time = static_cast<std::uint16_t>(parts.tm_hour * 100 + parts.tm_min);
}

} // namespace

std::uint32_t Cod::longSymbolBlocks() const { return variableBlocks(cLongSymbol); }
std::uint32_t Cod::debugMsgBlocks() const { return variableBlocks(cDebugMsg); }

// Each group takes one header record plus one per symbol, all 16 bytes, and groups follow each
// other without starting a new block. One group of 40 symbols is 41 records, at 32 per block 2
// blocks.
std::uint32_t Cod::localGroupBlocks() const
{
    std::size_t records = 0;
    for (const LocalGroup &group : cLocalGroup)
        records += 1 + group.Symbols.size();
    return blocksFor(records, COD_BLOCK_SIZE / kLocalRecordSize);
}

int Cod::preWrite()
{
    // The file-wide pointers live in the first directory, so there must be one even for an empty
    // program.
    if (cDirectory.empty())
        cDirectory.emplace_back();
    // The per-directory tables are indexed by directory number below, so each gets exactly one
    // entry per directory; entries past the last directory are dropped.
    cLineInfoTable.resize(cDirectory.size());
    cMemoryMapList.resize(cDirectory.size());
    cRawDataMap.resize(cDirectory.size());

    // 1. Block counts.
    const std::uint64_t numDirectoryBlock = cDirectory.size();
    // Sums are kept in 64 bits so that the limit check below sees the true total, not one that has
    // wrapped.
    std::uint64_t numRawDataBlock = 0;
    for (const auto &map : cRawDataMap)
        numRawDataBlock += map.size();
    const std::uint32_t numSymbolBlock = blocksFor(cSymbol.size(), COD_BLOCK_SIZE / Symbol::SIZE);
    const std::uint32_t numSourceNameBlock = blocksFor(cSourceName.size(), COD_BLOCK_SIZE / SourceName::SIZE);
    std::vector<std::uint32_t> lineBlocks;
    std::uint64_t numLineInfoBlock = 0;
    for (const auto &list : cLineInfoTable) {
        // A line record is 6 bytes, so a block holds 85 of them and leaves 2 bytes unused; 86
        // lines need 2 blocks. packBlocks() breaks at the same point.
        lineBlocks.push_back(blocksFor(list.size(), COD_BLOCK_SIZE / LineInfo::SIZE));
        numLineInfoBlock += lineBlocks.back();
    }
    const std::uint32_t numLocalGroupBlock = localGroupBlocks();
    std::vector<std::uint32_t> mapBlocks;
    std::uint64_t numMemMapBlock = 0;
    for (const auto &list : cMemoryMapList) {
        mapBlocks.push_back(blocksFor(list.size(), COD_BLOCK_SIZE / MemoryMap::SIZE));
        numMemMapBlock += mapBlocks.back();
    }
    const std::uint32_t numLongBlock = longSymbolBlocks();
    const std::uint32_t numDebugBlock = debugMsgBlocks();

    // 2. Trace.
    if (DebugSwitch("Cod::preWrite")) {
        std::cout << "Cod::preWrite()- dump of block mappings:" << std::endl
                  << "  numDirectoryBlock=" << numDirectoryBlock << std::endl
                  << "  numRawDataBlock=" << numRawDataBlock << std::endl
                  << "  numSymbolBlock=" << numSymbolBlock << std::endl
                  << "  numSourceNameBlock=" << numSourceNameBlock << std::endl
                  << "  numLineInfoBlock=" << numLineInfoBlock << std::endl
                  << "  numLocalGroupBlock=" << numLocalGroupBlock << std::endl
                  << "  numMemMapBlock=" << numMemMapBlock << std::endl
                  << "  numLongBlock=" << numLongBlock << std::endl
                  << "  numDebugBlock=" << numDebugBlock << std::endl;
    }

    // Block numbers are 16 bits wide: a file that needs more blocks cannot
    // be described.
    const std::uint64_t total = numDirectoryBlock + numRawDataBlock + numSymbolBlock +
                                numSourceNameBlock + numLineInfoBlock + numLocalGroupBlock +
                                numMemMapBlock + numLongBlock + numDebugBlock;
    // Exactly 65536 blocks still fit, numbered 0 to 65535. Returning here leaves the directory
    // pointers untouched, and the casts to 16 bits further down rely on this check.
    if (total > COD_MAX_BLOCKS) {
        report(MSG_ERROR, "Cod::preWrite()",
               "Cod file '" + cDirectory[0].source() + "' would need " + std::to_string(total) +
                   " blocks; the format allows at most " + std::to_string(COD_MAX_BLOCKS) + ".",
               false);
        return 0;
    }

    // 3. Code blocks.
    std::uint32_t next = static_cast<std::uint32_t>(numDirectoryBlock);
    for (std::size_t d = 0; d < cDirectory.size(); ++d) {
        // Clears numbers left by an earlier call. 0 can mean "no block" because block 0 is always
        // a directory.
        std::fill(std::begin(cDirectory[d].Index), std::end(cDirectory[d].Index), 0);
        // The map runs in ascending slot order, the order in which writeCodeBlocks() emits the
        // blocks. With 2 directories, slots 0 and 3 in the first and slot 1 in the second get
        // blocks 2, 3 and 4.
        for (const auto &slot : cRawDataMap[d]) {
            TQ_ASSERT(slot.first >= 0 && slot.first < COD_INDEX_SLOTS);
            cDirectory[d].Index[slot.first] = static_cast<std::uint16_t>(next++);
        }
    }

    // 4. The directory chain.
    for (std::size_t d = 0; d < cDirectory.size(); ++d)
        cDirectory[d].NextDir = d + 1 < cDirectory.size() ? static_cast<std::uint16_t>(d + 1) : 0;

    // A table's first and last block, or 0 and 0 without blocks.
    auto place = [&next](std::uint32_t count, std::uint16_t &first, std::uint16_t &last) {
        // With next at 5 and a count of 2, first becomes 5, last 6 and next 7. The last block is
        // included in the range.
        first = 0;
        last = 0;
        if (count == 0)
            return;
        first = static_cast<std::uint16_t>(next);
        last = static_cast<std::uint16_t>(next + count - 1);
        next += count;
    };

    // The reference stays valid because the directory list does not grow from here on.
    Directory &head = cDirectory[0];
    // 5. Symbols and source names.
    place(numSymbolBlock, head.SymTab, head.SymEnd);
    place(numSourceNameBlock, head.NamTab, head.NamEnd);
    // 6. Line information per directory.
    for (std::size_t d = 0; d < cDirectory.size(); ++d)
        place(lineBlocks[d], cDirectory[d].LineTab, cDirectory[d].LineEnd);
    // 7. Local variables.
    place(numLocalGroupBlock, head.LocalVars, head.LocalEnd);
    // 8. Memory maps per directory.
    for (std::size_t d = 0; d < cDirectory.size(); ++d)
        place(mapBlocks[d], cDirectory[d].MemMapOfs, cDirectory[d].MemMapEnd);
    // 9. Long symbols and debug messages.
    place(numLongBlock, head.LSymTab, head.LSymEnd);
    // The last table to be numbered; next now equals the total computed above.
    place(numDebugBlock, head.MessTab, head.MessEnd);

    // 10. Date and time.
    stampDate(head);
    return 1;
}

int Cod::writeBlockList(std::ostream &file, const std::string &fileName, const std::vector<Block> &blocks,
                        const std::string &what)
{
    for (const Block &block : blocks) {
        // Cleared first, so that the reason reported comes from this write and not from an older
        // failure.
        errno = 0;
        file.write(reinterpret_cast<const char *>(block.bytes.data()), COD_BLOCK_SIZE);
        if (!file) {
            const std::string reason = hostReason(errno);
            report(MSG_ERROR, "Cod::writeBlockList()",
                   "Could not write " + what + " block in Cod file '" + fileName + "'." +
                       (reason.empty() ? "" : " " + reason),
                   false);
            return 0;
        }
    }
    return 1;
}

// Adds an empty directory when there is none, so that the first one can be read; this is why the
// method is not const.
std::string Cod::writtenName()
{
    if (cDirectory.empty())
        cDirectory.emplace_back();
    return cFileName.empty() ? cDirectory[0].source() : cFileName;
}

int Cod::write()
{
    OutputFile output(writtenName(), "Cod file");
    if (!writeStaged(output))
        return 0;
    // Reached only when all blocks were written and the output finished without error.
    if (!output.commit()) {
        report(MSG_ERROR, "Cod::write()",
               "Could not write Cod file '" + output.target() + "'." + output.failureNote(), false);
        return 0;
    }
    return 1;
}

int Cod::writeStaged(OutputFile &output)
{
    if (cDirectory.empty())
        cDirectory.emplace_back();
    const std::string &name = output.target();
    if (!output.open()) {
        report(MSG_ERROR, "Cod::write()", "Could not open Cod file '" + name + "' for writing." + output.failureNote(),
               false);
        return 0;
    }
    std::ostream &file = output.stream();

    Block image;
    // Directories come first and in list order, so directory d is block d, as NextDir expects.
    for (const Directory &dir : cDirectory) {
        dir.encode(image.bytes.data());
        errno = 0;
        file.write(reinterpret_cast<const char *>(image.bytes.data()), COD_BLOCK_SIZE);
        if (!file) {
            const std::string reason = hostReason(errno);
            report(MSG_ERROR, "Cod::write()",
                   "Could not write directory in Cod file '" + name + "'." + (reason.empty() ? "" : " " + reason),
                   false);
            output.discard();
            return 0;
        }
    }

    // One buffer serves all tables: each packer empties it before filling it, and put() writes it
    // out before the next packer runs.
    std::vector<Block> blocks;
    auto put = [&](const char *what) {
        if (writeBlockList(file, name, blocks, what))
            return true;
        // A failed block abandons the whole output, since a file cut short would not match its
        // directories.
        output.discard();
        return false;
    };
    for (std::size_t d = 0; d < cDirectory.size(); ++d) {
        writeCodeBlocks(d, blocks);
        if (!put("code"))
            return 0;
    }
    packBlocks(cSymbol, blocks);
    if (!put("symbol"))
        return 0;
    packBlocks(cSourceName, blocks);
    if (!put("source name"))
        return 0;
    for (std::size_t d = 0; d < cDirectory.size(); ++d) {
        // A table with fewer lists than directories counts as empty for the rest and yields no
        // blocks.
        packBlocks(d < cLineInfoTable.size() ? cLineInfoTable[d] : std::vector<LineInfo>(), blocks);
        if (!put("line info"))
            return 0;
    }
    writeLocalGroups(blocks);
    if (!put("local group"))
        return 0;
    for (std::size_t d = 0; d < cDirectory.size(); ++d) {
        packBlocks(d < cMemoryMapList.size() ? cMemoryMapList[d] : std::vector<MemoryMap>(), blocks);
        if (!put("memory map"))
            return 0;
    }
    writeLongSymbols(blocks);
    if (!put("long symbol"))
        return 0;
    writeDebugMsgs(blocks);
    if (!put("debug msg"))
        return 0;

    if (!output.finish()) {
        report(MSG_ERROR, "Cod::write()", "Could not write Cod file '" + name + "'." + output.failureNote(), false);
        return 0;
    }
    return 1;
}

void Cod::writeLocalGroups(std::vector<Block> &blocks) const
{
    blocks.clear();
    Block block;
    std::size_t fill = 0;
    bool any = false;
    auto next = [&]() -> unsigned char * {
        // A full block is moved out only when another record arrives, so 32 records leave one
        // block for the end of the method, not an extra empty one.
        if (fill + kLocalRecordSize > COD_BLOCK_SIZE) {
            blocks.push_back(block);
            block = Block();
            fill = 0;
        }
        unsigned char *at = block.bytes.data() + fill;
        fill += kLocalRecordSize;
        any = true;
        return at;
    };
    for (const LocalGroup &group : cLocalGroup) {
        unsigned char *header = next();
        // The header fills one 16-byte record: the length 7, the seven characters of the name,
        // then two 4-byte addresses at offsets 8 and 12.
        header[0] = 7;
        std::copy_n("__LOCAL", 7, header + 1);
        putU32(header + 8, group.StartAddr);
        putU32(header + 12, group.EndAddr);
        for (const Symbol &symbol : group.Symbols)
            symbol.encode(next());
    }
    if (any)
        blocks.push_back(block);
}

void Cod::writeLongSymbols(std::vector<Block> &blocks) const
{
    VariablePacker packer(blocks);
    for (const LongSymbol &symbol : cLongSymbol) {
        // recordSize() is the name's length plus 7: one length byte, two for the type and four for
        // the value.
        unsigned char *at = packer.place(symbol.recordSize());
        const std::size_t n = symbol.length();
        at[0] = static_cast<unsigned char>(n);
        std::copy_n(symbol.Name.data(), n, at + 1);
        putU16(at + 1 + n, symbol.Type);
        putU32Reversed(at + 3 + n, symbol.Value);
    }
    packer.done();
}

void Cod::writeDebugMsgs(std::vector<Block> &blocks) const
{
    VariablePacker packer(blocks);
    for (const DebugMsg &msg : cDebugMsg) {
        unsigned char *at = packer.place(msg.recordSize());
        // Address is already held byte-reversed, so writing its high byte first puts the real
        // address in the file low byte first: 0x1234 is held as 0x34120000 and written as 34 12 00
        // 00.
        putU32Reversed(at, msg.Address);
        at[4] = msg.Type;
        at[5] = static_cast<unsigned char>(msg.length());
        std::copy_n(msg.Msg.data(), msg.length(), at + 6);
    }
    packer.done();
}

void Cod::writeCodeBlocks(std::size_t directory, std::vector<Block> &blocks) const
{
    blocks.clear();
    // Without a map for this directory the list stays empty, and no code blocks are written for
    // it.
    if (directory >= cRawDataMap.size())
        return;
    for (const auto &slot : cRawDataMap[directory])
        blocks.push_back(slot.second);
}
