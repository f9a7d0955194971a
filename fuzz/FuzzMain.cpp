// The libFuzzer program of one target, named by ORVIX_FUZZ_TARGET_NAME at
// compile time (orvix_fuzz_<name>).
#include <cstdio>
#include <cstdlib>

#include "Runtime/Core/Startup/EngineRuntime.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const FuzzTarget* s_FuzzTarget = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_FuzzTarget = FindFuzzTarget(ORVIX_FUZZ_TARGET_NAME);
    if (s_FuzzTarget == nullptr)
    {
        fprintf(stderr, "no fuzz target named %s\n", ORVIX_FUZZ_TARGET_NAME);
        abort();
    }
    EngineRuntimeStartup();
    s_FuzzTarget->initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    s_FuzzTarget->run(data, size);
    return 0;
}
