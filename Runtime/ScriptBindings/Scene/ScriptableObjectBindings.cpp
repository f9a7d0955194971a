// Internal calls of OrvixEngine.ScriptableObject.

#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

// The managed constructor: made with `new`, the object gets its native side here.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingRef<ManagedClass::ScriptableObject> self)
{
    // The managed object exists already, so it is passed in and nothing is returned. The two
    // factories below work the other way: they are given a class and return the object.
    ConstructScriptableObject(self);
}

ScriptingRef<ManagedClass::ScriptableObject> ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className)
{
    // The converted name is a temporary that lives until the call in this statement has returned,
    // so its c_str() stays valid for the lookup.
    ORVIX_ICALL_GUARD_BEGIN
    return CreateScriptableObjectByName(ICallStringToCpp(className).c_str());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<ManagedClass::ScriptableObject> ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingRef<ManagedClass::Type> type)
{
    // The type object names the class directly, so no string has to be converted and no lookup by
    // name takes place.
    return CreateScriptableObject(type);
}

// Nothing to mark in a player; only the missing object is reported.
void ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty(ScriptingRef<ManagedClass::ScriptableObject> self)
{
    (void)ScriptingObjectToObjectOrRaise(self);
}

void RegisterInternalCalls_OrvixEngineScriptableObject()
{
    // The two creation calls are registered under separate managed names, one taking a string and
    // one a type, so neither depends on overload resolution.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.ScriptableObject::Internal_CreateScriptableObject",
                         &ScriptableObject_CUSTOM_Internal_CreateScriptableObject),
        BindInternalCall("OrvixEngine.ScriptableObject::INTERNAL_CALL_SetDirty",
                         &ScriptableObject_CUSTOM_INTERNAL_CALL_SetDirty),
        BindInternalCall("OrvixEngine.ScriptableObject::CreateInstance", &ScriptableObject_CUSTOM_CreateInstance),
        BindInternalCall("OrvixEngine.ScriptableObject::CreateInstanceFromType",
                         &ScriptableObject_CUSTOM_CreateInstanceFromType),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
