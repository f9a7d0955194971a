/*
 * Reports a failed dynamic_array allocation with a message built on the stack, then aborts the
 * program.
 */
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

#include <cstdio>
#include <cstdlib>
#include "Runtime/Core/Logging/LogAssert.h"

void DynamicArrayOutOfMemory(size_t bytes)
{
    char message[128];
    snprintf(message, sizeof(message), "dynamic_array could not get %zu bytes of storage", bytes);
    ErrorString(message);
    abort();
}
