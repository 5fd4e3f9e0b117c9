// The memory of the compiler's pools: blocks of one size, shared by all.
//
// The phases of a compilation make their records in pools (the front end's
// tree, the p-code nodes, types, symbols, the output-code records and their
// instructions), and each phase's records die when the next phase has
// consumed them. The pools take their chunks as blocks from here and give
// them back here, where the next pool to grow takes them again: memory a
// phase has finished with serves the next phase without going back to the
// system and coming again as new pages, each of which the system would have
// to find, zero and map on its first touch.
//
// The blocks come from regions of 2 MB taken from the system as they are
// needed and never given back before the program ends (a compilation's peak
// is what it holds at most anyway). A region is offered to the system as
// one huge page where the system supports that, so that it is mapped at one
// touch instead of 512. Every block is aligned to its size, so the block of
// a record is its address rounded down. Under AddressSanitizer each block is
// an allocation of its own; a block given back is poisoned whole and taken
// again only after every block given back before it, so that a use after
// free is still found.
#ifndef POOLBLOCKS_H
#define POOLBLOCKS_H

#include <cstddef>

constexpr std::size_t kPoolBlockBytes = 64 * 1024;

// A block of kPoolBlockBytes, aligned to its size; its contents are
// undefined. Exhausted memory raises the fatal diagnostic 101.
void *takePoolBlock();
// Gives a block taken here back for the next taker; null is ignored.
void givePoolBlock(void *block);

// The block that holds the address (of a record in a block taken here).
inline void *poolBlockOf(const void *address)
{
    return reinterpret_cast<void *>(reinterpret_cast<std::size_t>(address) & ~(kPoolBlockBytes - 1));
}

// Blocks handed out and not given back, and blocks held in all (handed out
// or waiting for a taker; for the tests and the benchmarks).
std::size_t poolBlocksInUse();
std::size_t poolBlocksHeld();

#endif
