#include "Runtime/Mono/Interop/NativeHandleObjects.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Finalizers run on the runtime's finalizer thread, objects are made on any.
std::mutex s_OwnedRecordsMutex;

// Allocated once and kept: records are freed after the engine's shutdown.
std::unordered_map<void*, void (*)(void*)>& OwnedNativeHandleRecords()
{
    static auto* s_Records = new std::unordered_map<void*, void (*)(void*)>();
    return *s_Records;
}

char* NativeHandleFieldAddress(ScriptingObjectPtr object)
{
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

void TrackOwnedNativeHandleRecord(void* record, void (*deleter)(void*))
{
    if (record == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_OwnedRecordsMutex);
    OwnedNativeHandleRecords()[record] = deleter;
}

void ForgetOwnedNativeHandleRecord(void* record)
{
    if (record == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_OwnedRecordsMutex);
    OwnedNativeHandleRecords().erase(record);
}

size_t CountOwnedNativeHandleRecords()
{
    std::lock_guard<std::mutex> lock(s_OwnedRecordsMutex);
    return OwnedNativeHandleRecords().size();
}

void DeleteOwnedNativeHandleRecords()
{
    std::unordered_map<void*, void (*)(void*)> records;
    {
        std::lock_guard<std::mutex> lock(s_OwnedRecordsMutex);
        records.swap(OwnedNativeHandleRecords());
    }
    for (const auto& entry : records)
        entry.second(entry.first);
}
