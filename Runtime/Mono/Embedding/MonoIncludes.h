#pragma once
// The embedded runtime's headers, for the bridge's own sources only: engine
// code outside Runtime/Mono sees the runtime through ScriptingRuntime.h.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/tokentype.h>
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

// Exported by the runtime library but left out of its public headers: the
// embedding defaults (verbosity, optimisation set) that its own driver sets.
extern "C" {
void mono_set_defaults(int verbose_level, uint32_t opts);
uint32_t mono_parse_default_optimizations(const char* p);
}

// Also exported without a header: the start of a vtable's static field data
// (null when the class has no static fields), and the Boehm collector's switch,
// heap size and marker count.
extern "C" {
void* mono_vtable_get_static_field_data(MonoVTable* vt);
void GC_disable(void);
void GC_enable(void);
size_t GC_get_heap_size(void);
int GC_expand_hp(size_t bytes);
extern long GC_markers; // threads that mark in a collection, set when the collector starts
}

// The engine's opaque handles are the runtime's own pointers.
inline MonoClass* AsClass(ScriptingClassPtr klass)
{
    return reinterpret_cast<MonoClass*>(klass);
}

inline MonoMethod* AsMethod(ScriptingMethodPtr method)
{
    return reinterpret_cast<MonoMethod*>(method);
}
