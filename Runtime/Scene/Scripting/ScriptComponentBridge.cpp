/*
 * Provides the neutral answers of the script component interface and defines the service slot
 * through which a bridge is reached. Queries return null, false or 0, and the void calls leave the
 * component and the output array untouched, so callers have to take null as "no script" and not as
 * a failure.
 */
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/Component.h"

IScriptComponentBridge::~IScriptComponentBridge()
{
}

ScriptingClassPtr IScriptComponentBridge::GetScriptClass(const Orvix::Component&)
{
    return nullptr;
}

bool IScriptComponentBridge::IsScriptComponentBeingDestroyed(const Orvix::Component&)
{
    return false;
}

Object* IScriptComponentBridge::FindScriptRecordForClass(ScriptingClassPtr)
{
    return nullptr;
}

Object* IScriptComponentBridge::FindScriptRecordByClassName(const char*)
{
    return nullptr;
}

Object* IScriptComponentBridge::CreateScriptRecordForClass(ScriptingClassPtr)
{
    return nullptr;
}

ScriptingClassPtr IScriptComponentBridge::GetScriptRecordClass(Object*)
{
    return nullptr;
}

// Zero is also the code of a usable script, so this default raises no objection to a record.
int IScriptComponentBridge::GetScriptCheckCode(Object*)
{
    return 0;
}

bool IScriptComponentBridge::IsEditorScript(Object*)
{
    return false;
}

void IScriptComponentBridge::SetScript(Orvix::Component&, Object*, ScriptingClassPtr)
{
}

ScriptingClassPtr IScriptComponentBridge::GetSingleInstanceRestriction(ScriptingClassPtr)
{
    return nullptr;
}

void IScriptComponentBridge::GetRequiredComponentTypes(ScriptingClassPtr, dynamic_array<ScriptingClassPtr>&)
{
}

ScriptingClassPtr IScriptComponentBridge::GetManagedClassForClassID(int)
{
    return nullptr;
}

ScriptingClassPtr IScriptComponentBridge::SystemTypeToClass(ScriptingObjectPtr)
{
    return nullptr;
}

// Hands out only a wrapper that is already cached; creating one on demand is left to an override.
ScriptingObjectPtr IScriptComponentBridge::ObjectToScriptingObject(Object* object)
{
    return object != nullptr ? object->GetCachedScriptingObject() : nullptr;
}

ORVIX_DEFINE_NAMED_SERVICE_SLOT(ScriptComponentBridge, IScriptComponentBridge)
