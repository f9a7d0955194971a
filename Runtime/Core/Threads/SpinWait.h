#pragma once
#include <cstdint>

// The processor's spin-wait hint; never a system call.
inline void SpinYield()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

// A bounded busy wait before a thread blocks. Waking a sleeping thread costs
// a system call on each side and a trip through the OS scheduler (several
// microseconds, far more on a busy or virtualised machine), while work handed
// between threads during a frame or a load usually arrives sooner than that.
class SpinWait
{
public:
    explicit SpinWait(uint64_t budgetNanoseconds);

    // One round of the processor's spin-wait hint; false once the budget is
    // spent (the clock is read every few rounds, not every one).
    bool SpinOnce();

private:
    uint64_t m_Start;
    uint64_t m_Budget;
    uint32_t m_Rounds;
};
