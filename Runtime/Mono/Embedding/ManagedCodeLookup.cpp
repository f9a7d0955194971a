/*
 * Turns a native code address into the full name of the managed method whose compiled code
 * contains it, stopping with false at the first lookup that finds nothing and leaving the output
 * string unchanged in that case.
 */
#include "Runtime/Mono/Embedding/ManagedCodeLookup.h"

#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"

bool DescribeManagedCodeAddress(uint64_t address, std::string& outDescription)
{
    if (!IsScriptingRuntimeInitialized())
        return false;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return false;
    MonoJitInfo* info = mono_jit_info_table_find(domain, reinterpret_cast<char*>(static_cast<uintptr_t>(address)));
    if (info == nullptr)
        return false;
    MonoMethod* method = mono_jit_info_get_method(info);
    if (method == nullptr)
        return false;
    char* name = mono_method_full_name(method, 1);
    if (name == nullptr)
        return false;
    outDescription = name;
    // The runtime allocated the name, so it goes back through mono_free once copied.
    mono_free(name);
    return true;
}
