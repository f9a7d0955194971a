#pragma once
#include <cstddef>

// Asks the memory for the cache line holding `address`, for a read a few
// turns later. A prefetch never faults: the address may be stale.
//
// On x86 this is a volatile statement: the compiler treats the built-in as
// free of effects and deletes a loop that holds nothing else (GCC 12 keeps
// only its first turn), so a range would lose all but one line.
inline void PrefetchLine(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    // The address goes in a register, not as a memory operand: the compiler
    // must not take a prefetch of null as a dereference.
    asm volatile("prefetcht0 (%0)" : : "r"(address));
#else
    __builtin_prefetch(address);
#endif
}

// Asks for every cache line of [start, start + bytes). The last byte is asked
// for too, so an unaligned start still covers the last line.
inline void PrefetchBytes(const void* start, size_t bytes)
{
    if (bytes == 0)
        return;
    const char* line = static_cast<const char*>(start);
    const char* const end = line + bytes;
    for (; line < end; line += 64)
        PrefetchLine(line);
    PrefetchLine(end - 1);
}
