#pragma once
// For a child process (RunInChild) that shows what happens when no thread can
// start: caps the address space just above what the process uses, so no new
// thread's stack fits.
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include "Runtime/Core/Threads/Thread.h"

namespace no_room_for_threads
{
// Holds a stack the C library kept from an ended thread: it would otherwise
// serve the next thread without any new memory. Ends with the process.
inline int Park(void*)
{
    for (;;)
        sleep(1000);
    return 0;
}
}

// 0 once a thread can no longer start; otherwise the child's exit code for
// why not: 3 the usage was not readable, 4 the cap was refused, 5 threads
// still started under it (nothing to show).
inline int CapAddressSpaceSoNoThreadStarts()
{
    long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 3;
    const bool read = fscanf(statm, "%ld", &pages) == 1;
    fclose(statm);
    if (!read)
        return 3;
    rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 4;
    // Threads that ended earlier in the process left their stacks cached:
    // parked threads take them up, until no stack is left to start one on.
    for (int parked = 0; parked < 16; ++parked)
    {
        Thread* probe = new Thread();
        if (!probe->Run(&no_room_for_threads::Park, nullptr))
        {
            delete probe;
            return 0;
        }
    }
    return 5;
}
