#pragma once
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

// The managed classes and methods that native code calls or checks against,
// fetched by name once per assembly load (CommonScriptingClasses.def lists
// them in fill order). Entries stay null when missing: an optional row is
// expected to be missing in builds without its module; a required one is
// reported when the table is filled.
struct CommonScriptingClasses
{
#define COMMON_CLASS(member, assembly, namespaze, name, optional) ScriptingClassPtr member;
#define COMMON_METHOD(member, assembly, namespaze, name, method, optional) ScriptingMethod member;
#define COMMON_ENGINE_CLASS(member, namespaze, name) ScriptingClassPtr member;
#define COMMON_OBJECT_IMAGE(member) ScriptingImagePtr member;
#define COMMON_ENUM_CLASS(member) ScriptingClassPtr member;
#define COMMON_FLOAT_ARRAY_CLASS(member) ScriptingClassPtr member;
#include "Runtime/Mono/Interop/CommonScriptingClasses.def"
#undef COMMON_CLASS
#undef COMMON_METHOD
#undef COMMON_ENGINE_CLASS
#undef COMMON_OBJECT_IMAGE
#undef COMMON_ENUM_CLASS
#undef COMMON_FLOAT_ARRAY_CLASS

    CommonScriptingClasses() { Clear(); }
    // Every entry null.
    void Clear();
};

// The row numbers, for code that names a common class by index.
enum CommonScriptingClassIndex
{
#define COMMON_CLASS(member, assembly, namespaze, name, optional) kCommon_##member,
#define COMMON_METHOD(member, assembly, namespaze, name, method, optional) kCommon_##member,
#define COMMON_ENGINE_CLASS(member, namespaze, name) kCommon_##member,
#define COMMON_OBJECT_IMAGE(member) kCommon_##member,
#define COMMON_ENUM_CLASS(member) kCommon_##member,
#define COMMON_FLOAT_ARRAY_CLASS(member) kCommon_##member,
#include "Runtime/Mono/Interop/CommonScriptingClasses.def"
#undef COMMON_CLASS
#undef COMMON_METHOD
#undef COMMON_ENGINE_CLASS
#undef COMMON_OBJECT_IMAGE
#undef COMMON_ENUM_CLASS
#undef COMMON_FLOAT_ARRAY_CLASS
    kCommonScriptingClassCount
};

// Fills the table from the loaded assemblies (the engine assembly is the
// manager's image 0), reporting required misses as
// "Unable to find type [%s]%s.%s" and "Unable to find method %s in [%s]%s.%s".
void FillCommonScriptingClasses(CommonScriptingClasses& table);
// The class of a row (class rows and derived class handles); null otherwise.
ScriptingClassPtr GetCommonScriptingClassByIndex(const CommonScriptingClasses& table, int index);
// A method row of the scripting manager's table while a scripting domain
// runs on this thread; null when none runs or the row was not found, so that
// native code telling the scripts of an event tells no one.
const ScriptingMethod* GetCommonMethodWhileScriptsRun(ScriptingMethod CommonScriptingClasses::*row);
