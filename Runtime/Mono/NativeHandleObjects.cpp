#include "Runtime/Mono/NativeHandleObjects.h"

#include "Runtime/Scene/ScriptingHelpers.h"

void** GetScriptingObjectPointerField(ScriptingObjectPtr object, const char* fieldName)
{
    if (object == nullptr)
        return nullptr;
    ScriptingFieldPtr field = ScriptingClassGetField(ScriptingObjectGetClass(object), fieldName);
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field));
}
