/*
 * Turns the rows of CommonScriptingClasses.def into code by including that list three times with
 * different row macros: to null the members, to look them up by name in the Mono images, and to
 * map a row number to a class. The Fill helpers report a required miss and still hand back a null
 * handle or an empty record, so filling carries on after it. Because the passes share one list, a
 * new row kind needs its macro in all of them and in the header. Native code that tells scripts of
 * an event reads a method row through GetCommonMethodWhileScriptsRun.
 */
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

namespace
{
const char* const kEngineAssemblyFile = "OrvixEngine.dll";
const char* const kCoreAssemblyFile = "mscorlib.dll";

// The core library comes straight from Mono and needs no manager; any other assembly name is
// looked up in the manager's engine image, whatever file it names. Null when the manager, its
// image or the class is absent.
MonoClass* FindCommonClass(const char* assembly, const char* namespaze, const char* name)
{
    if (strcmp(assembly, kCoreAssemblyFile) == 0)
        return mono_class_from_name(mono_get_corlib(), namespaze, name);
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* image = manager != nullptr ? reinterpret_cast<MonoImage*>(manager->GetEngineImage()) : nullptr;
    return image != nullptr ? mono_class_from_name(image, namespaze, name) : nullptr;
}

void ReportMissingClass(const char* assembly, const char* namespaze, const char* name)
{
    char message[512];
    snprintf(message, sizeof(message), "Unable to find type [%s]%s.%s", assembly, namespaze, name);
    ErrorString(message);
}

// The optional flag silences the report and nothing else: a missing class gives null either way,
// so users of a row have to test it.
ScriptingClassPtr FillClass(const char* assembly, const char* namespaze, const char* name, bool optional)
{
    MonoClass* klass = FindCommonClass(assembly, namespaze, name);
    if (klass == nullptr && !optional)
        ReportMissingClass(assembly, namespaze, name);
    return reinterpret_cast<ScriptingClassPtr>(klass);
}

// By name with any parameter count, in the class and then its bases. Abstract
// methods are skipped unless special-named, except in interfaces, whose
// methods are all abstract: their handle serves virtual dispatch.
MonoMethod* FindCommonMethod(MonoClass* klass, const char* name)
{
    const bool isInterface = (mono_class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0;
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        // Mono keeps its place in the method list in this pointer, so it has to start at null
        // again for each class of the chain.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            if (strcmp(mono_method_get_name(method), name) != 0)
                continue;
            const uint32_t flags = mono_method_get_flags(method, nullptr);
            const bool abstract = (flags & MONO_METHOD_ATTR_ABSTRACT) != 0;
            const bool specialName = (flags & MONO_METHOD_ATTR_SPECIAL_NAME) != 0;
            // A skipped method does not end the search, since a later overload or a base may still
            // match. An abstract property getter such as get_name has the special-name flag and is
            // accepted; a plain abstract Run() is passed over.
            if (abstract && !specialName && !isInterface)
                continue;
            // The first hit wins: an override in a derived class is found before the base's
            // method, and between overloads Mono's list order decides.
            return method;
        }
    }
    return nullptr;
}

ScriptingMethod FillMethod(const char* assembly, const char* namespaze, const char* className, const char* methodName,
                           bool optional)
{
    ScriptingMethod record;
    MonoClass* klass = FindCommonClass(assembly, namespaze, className);
    MonoMethod* method = klass != nullptr ? FindCommonMethod(klass, methodName) : nullptr;
    if (method != nullptr)
        MakeScriptingMethod(record, reinterpret_cast<ScriptingMethodPtr>(method));
    if (record.method == nullptr && !optional)
    {
        char message[512];
        snprintf(message, sizeof(message), "Unable to find method %s in [%s]%s.%s", methodName, assembly, namespaze,
                 className);
        ErrorString(message);
    }
    return record;
}

ScriptingClassPtr FillEngineClass(const char* namespaze, const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = FindCommonClass(kEngineAssemblyFile, namespaze, name);
    // Without a manager there is no engine image to search, so the miss says nothing about the
    // class and is not reported.
    if (klass == nullptr && manager != nullptr)
    {
        char message[512];
        snprintf(message, sizeof(message), "Mono Class %s couldn't be found! This might lead to random crashes later on!",
                 name);
        ErrorString(message);
    }
    return reinterpret_cast<ScriptingClassPtr>(klass);
}
}

void CommonScriptingClasses::Clear()
{
#define COMMON_CLASS(member, assembly, namespaze, name, optional) member = nullptr;
#define COMMON_METHOD(member, assembly, namespaze, name, method, optional) member = ScriptingMethod();
#define COMMON_ENGINE_CLASS(member, namespaze, name) member = nullptr;
#define COMMON_OBJECT_IMAGE(member) member = nullptr;
#define COMMON_ENUM_CLASS(member) member = nullptr;
#define COMMON_FLOAT_ARRAY_CLASS(member) member = nullptr;
#include "Runtime/Mono/Interop/CommonScriptingClasses.def"
#undef COMMON_CLASS
#undef COMMON_METHOD
#undef COMMON_ENGINE_CLASS
#undef COMMON_OBJECT_IMAGE
#undef COMMON_ENUM_CLASS
#undef COMMON_FLOAT_ARRAY_CLASS
}

void FillCommonScriptingClasses(CommonScriptingClasses& table)
{
    const char* const E = kEngineAssemblyFile;
    const char* const C = kCoreAssemblyFile;
#define COMMON_CLASS(member, assembly, namespaze, name, optional) \
    table.member = FillClass(assembly, namespaze, name, optional);
#define COMMON_METHOD(member, assembly, namespaze, name, method, optional) \
    table.member = FillMethod(assembly, namespaze, name, method, optional);
#define COMMON_ENGINE_CLASS(member, namespaze, name) table.member = FillEngineClass(namespaze, name);
// Reads a member that another row fills, so the engineObject row has to stand earlier in the list;
// otherwise the value from before this fill would decide the image.
#define COMMON_OBJECT_IMAGE(member)                                                                      \
    table.member = table.engineObject != nullptr                                                          \
                       ? reinterpret_cast<ScriptingImagePtr>(mono_class_get_image(reinterpret_cast<MonoClass*>(table.engineObject))) \
                       : nullptr;
// Mono itself hands out this class and the float array class below, so neither is searched by
// name.
#define COMMON_ENUM_CLASS(member) table.member = reinterpret_cast<ScriptingClassPtr>(mono_get_enum_class());
#define COMMON_FLOAT_ARRAY_CLASS(member) \
    table.member = reinterpret_cast<ScriptingClassPtr>(mono_array_class_get(mono_get_single_class(), 1));
#include "Runtime/Mono/Interop/CommonScriptingClasses.def"
#undef COMMON_CLASS
#undef COMMON_METHOD
#undef COMMON_ENGINE_CLASS
#undef COMMON_OBJECT_IMAGE
#undef COMMON_ENUM_CLASS
#undef COMMON_FLOAT_ARRAY_CLASS
}

ScriptingClassPtr GetCommonScriptingClassByIndex(const CommonScriptingClasses& table, int index)
{
    // Steps once per row of any kind, in line with CommonScriptingClassIndex. For index 2 the
    // first two rows compare 0 and 1 and fall through, and the third one answers. A negative index
    // or one past the last row reaches the final null.
    int row = 0;
#define COMMON_CLASS(member, assembly, namespaze, name, optional) \
    if (row++ == index)                                          \
        return table.member;
// A method row has no class to give but must still be counted, or the rows after it would be off
// by one against the enum.
#define COMMON_METHOD(member, assembly, namespaze, name, method, optional) \
    if (row++ == index)                                                   \
        return nullptr;
#define COMMON_ENGINE_CLASS(member, namespaze, name) \
    if (row++ == index)                             \
        return table.member;
#define COMMON_OBJECT_IMAGE(member) \
    if (row++ == index)             \
        return nullptr;
#define COMMON_ENUM_CLASS(member) \
    if (row++ == index)           \
        return table.member;
#define COMMON_FLOAT_ARRAY_CLASS(member) \
    if (row++ == index)                  \
        return table.member;
#include "Runtime/Mono/Interop/CommonScriptingClasses.def"
#undef COMMON_CLASS
#undef COMMON_METHOD
#undef COMMON_ENGINE_CLASS
#undef COMMON_OBJECT_IMAGE
#undef COMMON_ENUM_CLASS
#undef COMMON_FLOAT_ARRAY_CLASS
    return nullptr;
}

const ScriptingMethod* GetCommonMethodWhileScriptsRun(ScriptingMethod CommonScriptingClasses::*row)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The order matters: the runtime is asked for its current domain after the initialized test
    // has passed.
    if (manager == nullptr || !IsScriptingRuntimeInitialized() || GetScriptingRuntime().GetCurrentDomain() == nullptr)
        return nullptr;
    const ScriptingMethod& method = manager->GetCommonClasses().*row;
    return method.method != nullptr ? &method : nullptr;
}
