#include "Runtime/Mono/InternalCalls.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
// Registered once per process and read until its end: never freed, so no
// static destructor runs after the memory manager shut down.
dynamic_array<const char*>& RegisteredInternalCallNames()
{
    static dynamic_array<const char*>* names = new dynamic_array<const char*>(kMemMono);
    return *names;
}
}

void RegisterInternalCalls(const InternalCallEntry* entries, size_t count)
{
    dynamic_array<const char*>& names = RegisteredInternalCallNames();
    for (size_t i = 0; i < count; ++i)
    {
        mono_add_internal_call(entries[i].name, entries[i].body);
        names.push_back(entries[i].name);
    }
}

const dynamic_array<const char*>& GetRegisteredInternalCallNames()
{
    return RegisteredInternalCallNames();
}

void RaiseManagedFromNativeException(const char* what)
{
    RaiseScriptingException("System", "InvalidOperationException", "Native code failed: %s", what != nullptr ? what : "");
}
