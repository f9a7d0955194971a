#pragma once
#include <cstdint>

class Object;
typedef struct _MonoObject* ScriptingObjectPtr;

// What an Object needs of the scripting runtime to bind and release its
// managed wrapper. Without a runtime no wrapper exists, so the default keeps
// no handles and writes nothing.
class IScriptingObjectServices
{
public:
    virtual ~IScriptingObjectServices();
    // A strong garbage-collector handle of the pinned kind; 0 when none.
    virtual uint32_t GCHandleNew(ScriptingObjectPtr wrapper);
    virtual void GCHandleFree(uint32_t handle);
    // The wrapper's first field: the native object's instance ID.
    virtual void SetScriptingObjectInstanceID(ScriptingObjectPtr wrapper, int instanceID);
    // The wrapper's second field: the cached native pointer.
    virtual void SetScriptingObjectCachedPtr(ScriptingObjectPtr wrapper, Object* object);
};

IScriptingObjectServices& GetScriptingObjectServices();
// Installs services (not owned); null restores the default.
void SetScriptingObjectServices(IScriptingObjectServices* services);
