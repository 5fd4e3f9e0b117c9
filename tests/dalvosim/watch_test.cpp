// Watched bytes (dalvowatch.h): each instruction's reads and writes of a
// watched byte, counted and logged, and a stepping byte that goes up by one
// after every read, so that a second read shows in the value.
#include <sstream>

#include <gtest/gtest.h>

#include "dalvocpu.h"
#include "dalvoencode.h"
#include "dalvowatch.h"

using namespace dalvoenc;
using dalvo::AccessWatch;
using dalvo::Cpu;
using dalvo::Outcome;

namespace {

constexpr std::uint32_t kWatchOrigin = 0x200;
constexpr std::uint16_t kWatched = 0x20;    // the watched byte, in the access bank
constexpr std::uint16_t kUnwatched = 0x21;  // a byte nobody watches
constexpr std::uint16_t kBanked = 0x345;    // watched too, in bank 3

struct WatchCase {
    const char *name;
    Words words;         // run from kWatchOrigin, a SLEEP after them
    std::uint8_t modes;  // of kWatched and kBanked, which hold 0x05 before
    std::uint64_t reads, writes;
    std::uint16_t at;    // kWatched or kBanked: the byte checked
    std::uint8_t value;  // that byte afterwards
    std::uint8_t w;      // W afterwards (W holds 0x30 before)
};

const std::uint8_t kLogOnly = AccessWatch::kLog;
const std::uint8_t kStepOnly = AccessWatch::kStep;
const std::uint8_t kLogAndStep = kLogOnly | kStepOnly;

const WatchCase kWatchCases[] = {
    {"MOVF reads", {op(MOVF, {kWatched, 0, 0})}, kLogOnly, 1, 0, kWatched, 0x05, 0x05},
    {"MOVF of a stepping byte reads the value before the step", {op(MOVF, {kWatched, 0, 0})}, kLogAndStep, 1, 0, kWatched, 0x06, 0x05},
    {"two reads show in the value", {op(MOVF, {kWatched, 0, 0}), op(MOVF, {kWatched, 0, 0})}, kStepOnly, 2, 0, kWatched, 0x07, 0x06},
    {"INCF reads once and writes once", {op(INCF, {kWatched, 1, 0})}, kLogAndStep, 1, 1, kWatched, 0x06, 0x30},
    {"MOVWF writes only", {op(MOVWF, {kWatched, 0})}, kLogAndStep, 0, 1, kWatched, 0x30, 0x30},
    {"CLRF writes only", {op(CLRF, {kWatched, 0})}, kLogAndStep, 0, 1, kWatched, 0x00, 0x30},
    {"BSF reads and writes", {op(BSF, {kWatched, 7, 0})}, kLogAndStep, 1, 1, kWatched, 0x85, 0x30},
    {"BTFSC reads", {op(BTFSC, {kWatched, 0, 0})}, kStepOnly, 1, 0, kWatched, 0x06, 0x30},
    {"MOVFF from it reads it", {movff(kWatched, kUnwatched)}, kStepOnly, 1, 0, kWatched, 0x06, 0x30},
    {"MOVFF to it writes it", {movff(kUnwatched, kWatched)}, kStepOnly, 0, 1, kWatched, 0x00, 0x30},
    {"through FSR0", program({lfsr(0, kWatched), {op(MOVF, {sfr::POSTINC0 & 0xFF, 0, 0}), op(MOVF, {sfr::INDF0 & 0xFF, 0, 0})}}),
     kStepOnly, 1, 0, kWatched, 0x06, 0x00},
    {"a banked byte", {op(MOVLB, {3}), op(INCF, {kBanked & 0xFF, 1, 1})}, kStepOnly, 1, 1, kBanked, 0x06, 0x30},
    {"an unwatched byte", {op(MOVF, {kUnwatched, 0, 0}), op(MOVWF, {kUnwatched, 0})}, kLogAndStep, 0, 0, kWatched, 0x05, 0x00},
};

void expectCounts(const WatchCase &c)
{
    Cpu cpu(0x1000);
    cpu.setProgramWords(kWatchOrigin, program({c.words, {op(SLEEP)}}));
    cpu.setPc(kWatchOrigin);
    cpu.setData(kWatched, 0x05);
    cpu.setData(kBanked, 0x05);
    cpu.setW(0x30);
    AccessWatch watch;
    watch.watch(kWatched, 1, "f", 0, c.modes);
    watch.watch(kBanked, 1, "banked", 0, c.modes);
    cpu.setAccessWatch(&watch);
    ASSERT_EQ(cpu.run(100), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(watch.reads(), c.reads);
    EXPECT_EQ(watch.writes(), c.writes);
    EXPECT_EQ(cpu.data(c.at), c.value);
    EXPECT_EQ(cpu.w(), c.w);
}

// One test for the table: each case is a few instructions, and a process
// of its own would cost more than they do.
TEST(Watch, CountsTheAccessesOfItsBytes)
{
    for (const WatchCase &c : kWatchCases) {
        SCOPED_TRACE(c.name);
        expectCounts(c);
    }
}

// The log: a line per read and write, the byte named by its symbol and its
// distance from it, the value, the instruction's address.
TEST(WatchLog, NamesTheByteTheValueAndTheInstruction)
{
    Cpu cpu(0x1000);
    cpu.setProgramWords(kWatchOrigin,
                        program({{op(MOVF, {kWatched + 1, 0, 0}), op(INCF, {kWatched, 1, 0})}, {op(SLEEP)}}));
    cpu.setPc(kWatchOrigin);
    cpu.setData(kWatched, 0xFF);
    cpu.setData(kWatched + 1, 0x42);
    AccessWatch watch;
    watch.watch(kWatched, 2, "counter", 0, kLogOnly);
    std::ostringstream log;
    watch.setLog(&log);
    cpu.setAccessWatch(&watch);
    ASSERT_EQ(cpu.run(100), Outcome::Stopped) << cpu.message();
    EXPECT_EQ(log.str(), "read counter+1 0x42 at 0x000200\n"
                         "read counter 0xFF at 0x000202\n"
                         "write counter 0x00 at 0x000202\n");
}

} // namespace
