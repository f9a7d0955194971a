/*
 * Hands the ahead-of-time module records linked into the program to the runtime, one by one from a
 * fixed table, and counts them. The table keeps a slot for each known module whether or not it is
 * linked.
 */
#include "Runtime/Mono/Embedding/MonoAotModules.h"

#include "Runtime/Mono/Embedding/MonoIncludes.h"

// The ahead-of-time compiler emits one record per assembly under these
// names. Weak: a module that is not linked leaves its address null.
extern "C"
{
extern void* mono_aot_module_Assembly_CSharp_info __attribute__((weak));
extern void* mono_aot_module_Assembly_OrvixScript_info __attribute__((weak));
extern void* mono_aot_module_Boo_Lang_info __attribute__((weak));
extern void* mono_aot_module_Mono_Security_info __attribute__((weak));
extern void* mono_aot_module_System_Core_info __attribute__((weak));
extern void* mono_aot_module_System_info __attribute__((weak));
extern void* mono_aot_module_OrvixEngine_UI_info __attribute__((weak));
extern void* mono_aot_module_OrvixEngine_info __attribute__((weak));
extern void* mono_aot_module_mscorlib_info __attribute__((weak));
}

namespace
{
// Holds the addresses of the weak variables, not their values; a module that is not linked shows
// up as a null entry.
void* const* const kAheadOfTimeModules[] = {
    &mono_aot_module_Assembly_CSharp_info, &mono_aot_module_Assembly_OrvixScript_info,
    &mono_aot_module_Boo_Lang_info,        &mono_aot_module_Mono_Security_info,
    &mono_aot_module_System_Core_info,     &mono_aot_module_System_info,
    &mono_aot_module_OrvixEngine_UI_info,  &mono_aot_module_OrvixEngine_info,
    &mono_aot_module_mscorlib_info};
}

int RegisterAheadOfTimeModules()
{
    int registered = 0;
    for (void* const* record : kAheadOfTimeModules)
    {
        if (record == nullptr)
            continue;
        // The entry points at the linked variable, and the variable holds the module info the
        // runtime wants, hence one dereference.
        mono_aot_register_module(static_cast<void**>(*record));
        ++registered;
    }
    return registered;
}

const void* GetAheadOfTimeModuleTable()
{
    return kAheadOfTimeModules;
}
