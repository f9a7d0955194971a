/*
 * Hands native method bodies to Mono under their managed names and keeps a record of them, which
 * GetRegisteredInternalCalls exposes in the order of registration.
 */
#include "Runtime/Mono/Interop/InternalCalls.h"

#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Registered once per process and read until its end: never freed, so no
// static destructor runs after the memory manager shut down.
dynamic_array<InternalCallEntry>& RegisteredInternalCalls()
{
    static dynamic_array<InternalCallEntry>* entries = new dynamic_array<InternalCallEntry>(kMemMono);
    return *entries;
}

}

void RegisterInternalCalls(const InternalCallEntry* entries, size_t count)
{
    dynamic_array<InternalCallEntry>& registered = RegisteredInternalCalls();
    for (size_t i = 0; i < count; ++i)
    {
        if (entries[i].quick)
            mono_dangerous_add_raw_internal_call(entries[i].name, entries[i].body);
        else
            mono_add_internal_call(entries[i].name, entries[i].body);
        // Copies the entry but not what it points to, so its name and signature types must live as
        // long as the record.
        registered.push_back(entries[i]);
    }
}

ORVIX_DEFINE_HOOK_SLOT(InternalCallRegistrar, InternalCallRegistrar)

void RunInternalCallRegistrar()
{
    if (InternalCallRegistrar registrar = GetInternalCallRegistrarHook().Get())
        registrar();
}

const dynamic_array<InternalCallEntry>& GetRegisteredInternalCalls()
{
    return RegisteredInternalCalls();
}

void RaiseManagedFromNativeException(const char* what)
{
    // The text goes in as an argument, not as the format, so percent signs in it stay plain
    // characters; null becomes an empty text.
    RaiseScriptingException("System", "InvalidOperationException", "Native code failed: %s", what != nullptr ? what : "");
}
