// Reading a COD file into a Cod.
//
// Nothing in the file is trusted: every block number is checked against the
// length of the file, every record against the end of its block, the
// directory chain may not loop, and each block may belong to one directory or
// table only, so a damaged file costs no more work than its own size.
#include <fstream>
#include <vector>

#include "cod.h"
#include "coffrecords.h"
#include "toolmsg.h"

namespace {

class CodReader {
public:
    CodReader(std::istream &in, std::uint64_t fileSize)
        : cIn(in), cBlocks(fileSize / COD_BLOCK_SIZE), cClaimed(static_cast<std::size_t>(cBlocks), false)
    {
    }

    // Reads block n, which no other part of the file may have used.
    bool claim(std::uint32_t n, Block &block)
    {
        if (n >= cBlocks || cClaimed[n])
            return false;
        cIn.clear();
        cIn.seekg(static_cast<std::streamoff>(n) * static_cast<std::streamoff>(COD_BLOCK_SIZE));
        if (!cIn)
            return false;
        cIn.read(reinterpret_cast<char *>(block.bytes.data()), COD_BLOCK_SIZE);
        if (cIn.gcount() != static_cast<std::streamsize>(COD_BLOCK_SIZE))
            return false;
        cClaimed[n] = true;
        return true;
    }

    // Reads the blocks of a table from its first to its last block; a table
    // whose first block is 0 has none.
    template <class Decode>
    bool table(std::uint16_t first, std::uint16_t last, Decode decode)
    {
        if (first == 0)
            return true;
        if (last < first)
            return false;
        Block block;
        for (std::uint32_t n = first; n <= last; ++n) {
            if (!claim(n, block) || !decode(block))
                return false;
        }
        return true;
    }

private:
    std::istream &cIn;
    std::uint64_t cBlocks;
    std::vector<bool> cClaimed;
};

std::uint32_t getU32Reversed(const unsigned char *p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

} // namespace

std::unique_ptr<Cod> Cod::make(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in.is_open()) {
        report(MSG_ERROR, "Cod::make()", "Could not open Cod file '" + name + "' for reading.", false);
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    const std::uint64_t size = (!in || end < 0) ? 0 : static_cast<std::uint64_t>(end);
    CodReader file(in, size);
    auto cod = std::make_unique<Cod>();
    auto fail = [&](const char *rest) {
        report(MSG_ERROR, "Cod::make()", "Cod file '" + name + rest, false);
        return nullptr;
    };

    // Directories.
    Block block;
    if (!file.claim(0, block))
        return fail("' does not have a properly formed first directory.");
    cod->cDirectory.emplace_back();
    cod->cDirectory.back().decode(block.bytes.data());
    while (cod->cDirectory.back().NextDir != 0) {
        if (!file.claim(cod->cDirectory.back().NextDir, block))
            return fail("' does not have a properly formed linked directory.");
        cod->cDirectory.emplace_back();
        cod->cDirectory.back().decode(block.bytes.data());
    }
    const std::size_t dirs = cod->cDirectory.size();
    cod->cLineInfoTable.resize(dirs);
    cod->cMemoryMapList.resize(dirs);
    cod->cRawDataMap.resize(dirs);
    const Directory &head = cod->cDirectory[0];

    // Symbols: 32 slots a block; an empty slot has NameLen 0.
    bool ok = file.table(head.SymTab, head.SymEnd, [&](const Block &b) {
        for (std::size_t at = 0; at + Symbol::SIZE <= COD_BLOCK_SIZE; at += Symbol::SIZE) {
            Symbol symbol;
            symbol.decode(b.bytes.data() + at);
            if (symbol.NameLen > Symbol::MAX_LENGTH)
                return false;
            if (symbol.NameLen != 0)
                cod->cSymbol.push_back(symbol);
        }
        return true;
    });
    if (!ok)
        return fail("' does not have a proper symbol table.");

    // Source names: 8 slots a block.
    ok = file.table(head.NamTab, head.NamEnd, [&](const Block &b) {
        for (std::size_t at = 0; at + SourceName::SIZE <= COD_BLOCK_SIZE; at += SourceName::SIZE) {
            SourceName source;
            source.decode(b.bytes.data() + at);
            if (source.FileNameLen > SourceName::MAX_LENGTH)
                return false;
            if (source.FileNameLen != 0)
                cod->cSourceName.push_back(source);
        }
        return true;
    });
    if (!ok)
        return fail("' does not have a proper name table.");

    // Line information of each directory: 85 records a block.
    for (std::size_t d = 0; d < dirs; ++d) {
        ok = file.table(cod->cDirectory[d].LineTab, cod->cDirectory[d].LineEnd, [&](const Block &b) {
            for (std::size_t at = 0; at + LineInfo::SIZE <= COD_BLOCK_SIZE; at += LineInfo::SIZE) {
                LineInfo line;
                line.decode(b.bytes.data() + at);
                if (line.FileNum != 0 || line.Line != 0 || line.CodeAddress != 0)
                    cod->cLineInfoTable[d].push_back(line);
            }
            return true;
        });
        if (!ok)
            return fail("' does not have a proper line info table.");
    }

    // Memory map of each directory: 128 records a block.
    for (std::size_t d = 0; d < dirs; ++d) {
        ok = file.table(cod->cDirectory[d].MemMapOfs, cod->cDirectory[d].MemMapEnd, [&](const Block &b) {
            for (std::size_t at = 0; at + MemoryMap::SIZE <= COD_BLOCK_SIZE; at += MemoryMap::SIZE) {
                MemoryMap range;
                range.decode(b.bytes.data() + at);
                if (range.Start != 0 || range.Last != 0)
                    cod->cMemoryMapList[d].push_back(range);
            }
            return true;
        });
        if (!ok)
            return fail("' does not have a proper memory map table.");
    }

    // Long symbols: records from the start of each block up to one with
    // NameLen 0 or the end of the block.
    ok = file.table(head.LSymTab, head.LSymEnd, [&](const Block &b) {
        std::size_t at = 0;
        while (at < COD_BLOCK_SIZE && b.bytes[at] != 0) {
            const std::size_t length = b.bytes[at];
            if (at + length + 7 > COD_BLOCK_SIZE)
                return false;
            const unsigned char *p = b.bytes.data() + at;
            LongSymbol symbol(std::string(reinterpret_cast<const char *>(p + 1), length),
                              getU16(p + 1 + length), getU32Reversed(p + 3 + length));
            cod->cLongSymbol.push_back(symbol);
            at += length + 7;
        }
        return true;
    });
    if (!ok)
        return fail("' does not have a proper long symbol table.");

    // Local variables: one stream of 16-byte records over the table's
    // blocks. A "__LOCAL" header starts a group, which runs on (across block
    // boundaries) up to the next header; symbols before the first header form
    // a group with both addresses 0. A record whose first name character is 0
    // ends the records of its block.
    bool inGroup = false;
    LocalGroup group;
    ok = file.table(head.LocalVars, head.LocalEnd, [&](const Block &b) {
        for (std::size_t at = 0; at + 16 <= COD_BLOCK_SIZE; at += 16) {
            const unsigned char *p = b.bytes.data() + at;
            if (p[1] == 0)
                break;
            if (std::string(reinterpret_cast<const char *>(p + 1), 7) == "__LOCAL") {
                if (inGroup)
                    cod->cLocalGroup.push_back(group);
                group = LocalGroup(getU32(p + 8), getU32(p + 12), {});
                inGroup = true;
                continue;
            }
            Symbol symbol;
            symbol.decode(p);
            if (symbol.NameLen > Symbol::MAX_LENGTH)
                return false;
            if (!inGroup)
                group = LocalGroup();
            inGroup = true;
            group.Symbols.push_back(symbol);
        }
        return true;
    });
    if (!ok)
        return fail("' does not have a proper local vars table.");
    if (inGroup)
        cod->cLocalGroup.push_back(group);

    // Debug messages: records from the start of each block up to one with
    // MsgLen 0 or the end of the block.
    ok = file.table(head.MessTab, head.MessEnd, [&](const Block &b) {
        std::size_t at = 0;
        while (at + 6 <= COD_BLOCK_SIZE && b.bytes[at + 5] != 0) {
            const std::size_t length = b.bytes[at + 5];
            if (at + 6 + length > COD_BLOCK_SIZE)
                return false;
            const unsigned char *p = b.bytes.data() + at;
            DebugMsg msg;
            msg.Address = getU32Reversed(p);
            msg.Type = p[4];
            msg.MsgLen = static_cast<std::uint8_t>(length);
            msg.Msg.assign(reinterpret_cast<const char *>(p + 6), length);
            cod->cDebugMsg.push_back(msg);
            at += 6 + length;
        }
        return true;
    });
    if (!ok)
        return fail("' does not have a proper debug message table.");

    // Code blocks of each directory.
    for (std::size_t d = 0; d < dirs; ++d) {
        for (int slot = 0; slot < COD_INDEX_SLOTS; ++slot) {
            const std::uint16_t n = cod->cDirectory[d].Index[slot];
            if (n == 0)
                continue;
            if (!file.claim(n, block))
                return fail("' does not have a proper Index.");
            cod->cRawDataMap[d][slot] = block;
        }
    }
    return cod;
}
