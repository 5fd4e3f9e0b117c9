// bench_dalvosim [steps]: runs a loop of typical generated code (indirect
// loads, 16-bit additions with carry, MOVFF, a call and return, a counted
// loop) in the simulator's core for the given number of instructions (by
// default 100 million), prints the time and the instructions per second and
// exits 1 when fewer than 25 million run per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "dalvocpu.h"
#include "dalvoencode.h"

using namespace dalvoenc;

int main(int argc, char **argv)
{
    const unsigned long long steps = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : 100000000ull;
    dalvo::Cpu cpu(0x8000);
    // 0x100: FSR0 := 0x100; count := 64; sum (0x20, 0x21) := 0
    // loop: MOVF POSTINC0,W; ADDWF 0x20,F; MOVLW 0; ADDWFC 0x21,F;
    //       MOVFF 0x20,0x30; RCALL sub; DECFSZ 0x22,F; BRA loop; BRA 0x100
    // sub:  INCF 0x31,F; RETURN 0
    const Words code = program({lfsr(0, 0x100),
                                {op(MOVLW, {64}), op(MOVWF, {0x22, 0}), op(CLRF, {0x20, 0}), op(CLRF, {0x21, 0}),
                                 op(MOVF, {sfr::POSTINC0 & 0xFF, 0, 0}), op(ADDWF, {0x20, 1, 0}),
                                 op(MOVLW, {0}), op(ADDWFC, {0x21, 1, 0})},
                                movff(0x20, 0x30),
                                {op(RCALL, {4}), op(DECFSZ, {0x22, 1, 0}), op(BRA, {0x7F7}),
                                 op(BRA, {0x7F0}), op(NOP), op(INCF, {0x31, 1, 0}), op(RETURN, {0})}});
    cpu.setProgramWords(0x100, code);
    cpu.setPc(0x100);
    for (unsigned a = 0x100; a < 0x140; ++a)
        cpu.setData(a, static_cast<std::uint8_t>(a * 3));
    const auto start = std::chrono::steady_clock::now();
    const dalvo::Outcome outcome = cpu.run(steps);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (outcome != dalvo::Outcome::StepLimit) {
        std::printf("the loop ended early: %s\n", cpu.message().c_str());
        return 1;
    }
    const double rate = static_cast<double>(steps) / seconds;
    std::printf("%llu instructions in %.3f s: %.1f million per second\n", steps, seconds, rate / 1e6);
    return rate < 25e6 ? 1 : 0;
}
