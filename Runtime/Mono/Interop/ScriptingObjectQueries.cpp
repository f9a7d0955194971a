#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"

QueriedSystemType QuerySystemType(ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
    {
        RaiseNullException("(null)");
        return QueriedSystemType{kQueryTypeMissing, nullptr};
    }
    const ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    return QueriedSystemType{klass != nullptr ? ClassIDOfScriptingClass(klass) : -1, klass};
}

ScriptingObjectPtr QueryObjectOfClass(Object* object, ScriptingClassPtr klass)
{
    ScriptingObjectPtr managed = ObjectToScriptingObject(object);
    if (managed == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(managed), klass))
        return nullptr;
    return managed;
}

ScriptingArrayPtr QueryObjectsOfClass(const dynamic_array<Object*>& objects, ScriptingClassPtr klass)
{
    dynamic_array<ScriptingObjectPtr> managed(kMemTempAlloc);
    for (Object* object : objects)
    {
        if (ScriptingObjectPtr item = QueryObjectOfClass(object, klass))
            managed.push_back(item);
    }
    return CreateScriptingArray(managed.data(), managed.size(), GetScriptingClassOfClassID(ClassID_Object));
}

ScriptingArrayPtr StringsToScriptingArray(const EngineString* texts, size_t count)
{
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetScriptingRuntime().GetCommonClass(kCommon_systemString), sizeof(void*), count);
    for (size_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringFromEngineString(texts[i])));
    return array;
}

namespace
{
char* FieldSlot(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetField(ScriptingObjectGetClass(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field) : nullptr;
}
}

ManagedListSlots GetManagedListSlots(ScriptingObjectPtr list)
{
    ManagedListSlots slots = {nullptr, nullptr, nullptr};
    if (list == nullptr)
        return slots;
    // The name search costs more than most queries filling the list; classes
    // live as long as the process, so the slots of the last few list classes
    // are kept (a layout rebuild alternates lists of components and of rects).
    struct CachedListClass
    {
        ScriptingClassPtr klass;
        ptrdiff_t offsets[3];
    };
    const int kCachedClasses = 4;
    thread_local CachedListClass s_Cached[kCachedClasses] = {};
    thread_local int s_NextCached = 0;
    const ScriptingClassPtr klass = ScriptingObjectGetClass(list);
    const CachedListClass* cached = nullptr;
    for (int i = 0; i < kCachedClasses && cached == nullptr; ++i)
        if (s_Cached[i].klass == klass)
            cached = &s_Cached[i];
    if (cached == nullptr)
    {
        CachedListClass& entry = s_Cached[s_NextCached];
        s_NextCached = (s_NextCached + 1) % kCachedClasses;
        const char* const names[3] = {"_items", "_size", "_version"};
        for (int i = 0; i < 3; ++i)
        {
            char* slot = FieldSlot(list, names[i]);
            entry.offsets[i] = slot != nullptr ? slot - reinterpret_cast<char*>(list) : -1;
        }
        entry.klass = klass;
        cached = &entry;
    }
    const ptrdiff_t* const offsets = cached->offsets;
    char* const base = reinterpret_cast<char*>(list);
    slots.items = offsets[0] >= 0 ? base + offsets[0] : nullptr;
    slots.size = offsets[1] >= 0 ? base + offsets[1] : nullptr;
    slots.version = offsets[2] >= 0 ? base + offsets[2] : nullptr;
    if (slots.items == nullptr || slots.size == nullptr)
        slots = ManagedListSlots{nullptr, nullptr, nullptr};
    return slots;
}

void SetManagedListCount(const ManagedListSlots& slots, size_t count)
{
    if (slots.size == nullptr)
        return;
    const int32_t size = static_cast<int32_t>(count);
    memcpy(slots.size, &size, sizeof(size));
    if (slots.version != nullptr)
    {
        int32_t version = 0;
        memcpy(&version, slots.version, sizeof(version));
        ++version;
        memcpy(slots.version, &version, sizeof(version));
    }
}
