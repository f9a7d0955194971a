#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

class Object;
namespace Orvix
{
class Component;
}

// What adding, removing and describing components asks of the script
// components (class 114) and their script records (class 115). The scripting
// bridge installs the implementation; without one no script component has a
// class, no record exists and every answer is the "nothing" answer below, so
// the native rules run on their own.
//
// Class names, namespaces and derivation of the classes handed back are read
// through the scripting runtime (ScriptingHelpers.h).
class IScriptComponentBridge
{
public:
    virtual ~IScriptComponentBridge();

    // The script class of a script component; null when it has none.
    virtual ScriptingClassPtr GetScriptClass(const Orvix::Component& scriptComponent);
    // Set once the script component's destruction has begun.
    virtual bool IsScriptComponentBeingDestroyed(const Orvix::Component& scriptComponent);

    // Script records: by class, by class name, and the record made for a
    // class that is added by type and has none yet. Null when none.
    virtual Object* FindScriptRecordForClass(ScriptingClassPtr klass);
    virtual Object* FindScriptRecordByClassName(const char* name);
    virtual Object* CreateScriptRecordForClass(ScriptingClassPtr klass);
    virtual ScriptingClassPtr GetScriptRecordClass(Object* record);
    // 0 for a usable script; -1 still compiling, -3 file and class name
    // differ, -4 abstract, -5 interface, -6 generic, other negatives: not a
    // script component class.
    virtual int GetScriptCheckCode(Object* record);
    virtual bool IsEditorScript(Object* record);

    // Gives a new script component its script: the record when one is given,
    // else the class. The script's own code may destroy the component.
    virtual void SetScript(Orvix::Component& scriptComponent, Object* record, ScriptingClassPtr klass);
    // Cloning: gives a fresh copy the original's script before any serialized
    // data is read into it. The default knows only classes, so it passes the
    // original's class on; a bridge with script records passes the record.
    virtual void CopyScriptFrom(Orvix::Component& copy, const Orvix::Component& original)
    {
        ScriptingClassPtr klass = GetScriptClass(original);
        if (klass != nullptr)
            SetScript(copy, nullptr, klass);
    }

    // The class that forbids several instances of itself for a script class
    // (a base of it or the class itself); null when there is no such rule.
    virtual ScriptingClassPtr GetSingleInstanceRestriction(ScriptingClassPtr klass);
    // The classes of the script's require-component declarations, in
    // declaration order; null entries stand for unusable declarations.
    virtual void GetRequiredComponentTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& outTypes);

    // The managed class bound to an engine class ID; null when none.
    virtual ScriptingClassPtr GetManagedClassForClassID(int classID);
    // The class a managed System.Type names; null for null or a type without one.
    virtual ScriptingClassPtr SystemTypeToClass(ScriptingObjectPtr systemType);
    // The object's managed wrapper, created on demand; the cached one by default.
    virtual ScriptingObjectPtr ObjectToScriptingObject(Object* object);
};

EngineServiceSlot<IScriptComponentBridge>& GetScriptComponentBridgeSlot();
inline IScriptComponentBridge& GetScriptComponentBridge()
{
    return GetScriptComponentBridgeSlot().Get();
}
