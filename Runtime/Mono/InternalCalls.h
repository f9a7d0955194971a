#pragma once
#include <cstddef>
#include <exception>
#include "Runtime/Core/Utilities/dynamic_array.h"

// The internal-call table: every extern method of the managed engine
// interface has one native body, registered under its full managed name
// ("Namespace.Class::Member", no signature) before any assembly loads.

struct InternalCallEntry
{
    const char* name;
    const void* body;
};

// Hands each entry to the runtime and records its name. Main thread, after
// the root domain exists.
void RegisterInternalCalls(const InternalCallEntry* entries, size_t count);
// Runs every bindings file's registrar once (the bindings library defines it).
void RegisterAllInternalCalls();
// Every name registered so far, in registration order.
const dynamic_array<const char*>& GetRegisteredInternalCallNames();

// A C++ exception must not unwind into managed frames: a body that works
// with engine strings or containers (whose length checks can throw) wraps
// its work, and the exception becomes a pending managed one:
//     ORVIX_ICALL_GUARD_BEGIN ... return value; ORVIX_ICALL_GUARD_END
//     return neutral;
void RaiseManagedFromNativeException(const char* what);
#define ORVIX_ICALL_GUARD_BEGIN try {
#define ORVIX_ICALL_GUARD_END                                                   \
    }                                                                           \
    catch (const std::exception& nativeException)                               \
    {                                                                           \
        RaiseManagedFromNativeException(nativeException.what());                \
    }                                                                           \
    catch (...)                                                                 \
    {                                                                           \
        RaiseManagedFromNativeException("unknown native exception");            \
    }
