#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

class Object;

// Shared steps of the internal calls that look engine objects up by a
// System.Type (resources, asset bundles) or hand back lists of names.

enum
{
    kQueryTypeMissing = -2 // a null type: NullReferenceException "(null)" was raised
};
// A System.Type as the engine sees it: the class ID it stands for (-1 when it
// is no engine object, so nothing matches it; kQueryTypeMissing for a null
// type) and its managed class.
struct QueriedSystemType
{
    int classID;
    ScriptingClassPtr klass;
    bool IsMissing() const { return classID == kQueryTypeMissing; }
};
QueriedSystemType QuerySystemType(ScriptingObjectPtr systemType);
// The object's managed object when it is of the class or derives from it
// (a script's class is finer than its engine class ID); null otherwise.
ScriptingObjectPtr QueryObjectOfClass(Object* object, ScriptingClassPtr klass);
// A new OrvixEngine.Object array of the objects that are of the class, in order.
ScriptingArrayPtr QueryObjectsOfClass(const dynamic_array<Object*>& objects, ScriptingClassPtr klass);
// A new System.String array of the texts.
ScriptingArrayPtr StringsToScriptingArray(const EngineString* texts, size_t count);

// The fields of a managed List<T>, found through Mono's metadata (never by
// fixed offsets); all null when the object is no list.
struct ManagedListSlots
{
    char* items;   // the backing array reference
    char* size;    // int32 count
    char* version; // int32, may be null
};
ManagedListSlots GetManagedListSlots(ScriptingObjectPtr list);
// Sets the list's count and moves its version on, as a list change does.
void SetManagedListCount(const ManagedListSlots& slots, size_t count);
