/*
 * Reads and writes the pointer-sized slot that holds a managed object's native record. The record
 * getters and the setter take the slot's address from one helper, which gives null for a null
 * object, so reads then yield null and writes do nothing. GetScriptingObjectPointerField looks its
 * field up by name instead.
 */
#include "Runtime/Mono/NativeHandleObjects.h"

#include <cstring>
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
char* NativeHandleFieldAddress(ScriptingObjectPtr object)
{
    // The record must be the object's first instance field: with a 16-byte header it is read at
    // object + 16, whatever field lies there.
    return object != nullptr ? reinterpret_cast<char*>(object) + sizeof(MonoObject) : nullptr;
}
}

void* GetNativeHandleFieldAddress(ScriptingObjectPtr object)
{
    return NativeHandleFieldAddress(object);
}

void* GetNativeHandleRecord(ScriptingObjectPtr object)
{
    void* record = nullptr;
    if (const char* field = NativeHandleFieldAddress(object))
        memcpy(&record, field, sizeof(record));
    return record;
}

void* GetNativeHandleRecordOrRaise(ScriptingObjectPtr object)
{
    void* record = GetNativeHandleRecord(object);
    if (record == nullptr)
        RaiseNullException("GetRef");
    return record;
}

void SetNativeHandleRecord(ScriptingObjectPtr object, void* record)
{
    if (char* field = NativeHandleFieldAddress(object))
        memcpy(field, &record, sizeof(record));
}

void** GetScriptingObjectPointerField(ScriptingObjectPtr object, const char* fieldName)
{
    if (object == nullptr)
        return nullptr;
    ScriptingFieldPtr field = ScriptingClassGetField(ScriptingObjectGetClass(object), fieldName);
    if (field == nullptr)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field));
}
