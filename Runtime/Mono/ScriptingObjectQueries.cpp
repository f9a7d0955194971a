/*
 * Answers queries that lead from native objects to managed ones: it resolves a system type to a
 * class ID, filters native objects by managed class and packs results into managed arrays. For a
 * managed list, GetManagedListSlots finds the addresses of its fields, and SetManagedListCount
 * then stores the new length through them.
 */
#include "Runtime/Mono/ScriptingObjectQueries.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjects.h"

int QueryClassIDOfSystemType(ScriptingObjectPtr systemType, ScriptingClassPtr& outClass)
{
    outClass = nullptr;
    if (systemType == nullptr)
    {
        RaiseNullException("(null)");
        return kQueryTypeMissing;
    }
    outClass = ScriptingClassFromSystemType(systemType);
    // A type that resolves to no class gives -1 and leaves outClass null.
    return outClass != nullptr ? ClassIDOfScriptingClass(outClass) : -1;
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
    // Objects without a matching managed counterpart were dropped, so the array can be shorter
    // than the input, though in the same order. Its element class is that of ClassID_Object, not
    // klass.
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
    // live as long as the process, so the last one's slots are kept.
    thread_local ScriptingClassPtr s_LastClass = nullptr;
    // Offsets are kept rather than addresses, since they hold for other lists of the same class
    // too; -1 marks a field that was not found. Being per thread, the cache needs no lock.
    thread_local ptrdiff_t s_LastOffsets[3] = {0, 0, 0};
    const ScriptingClassPtr klass = ScriptingObjectGetClass(list);
    if (klass != s_LastClass)
    {
        const char* const names[3] = {"_items", "_size", "_version"};
        for (int i = 0; i < 3; ++i)
        {
            char* slot = FieldSlot(list, names[i]);
            s_LastOffsets[i] = slot != nullptr ? slot - reinterpret_cast<char*>(list) : -1;
        }
        s_LastClass = klass;
    }
    char* const base = reinterpret_cast<char*>(list);
    slots.items = s_LastOffsets[0] >= 0 ? base + s_LastOffsets[0] : nullptr;
    slots.size = s_LastOffsets[1] >= 0 ? base + s_LastOffsets[1] : nullptr;
    slots.version = s_LastOffsets[2] >= 0 ? base + s_LastOffsets[2] : nullptr;
    // Items and size are of use only together, so one missing clears all three slots. A missing
    // version alone is accepted.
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
    // List enumerators compare this number to notice that the list changed under them, so a new
    // count has to come with a new version.
    if (slots.version != nullptr)
    {
        int32_t version = 0;
        memcpy(&version, slots.version, sizeof(version));
        ++version;
        memcpy(slots.version, &version, sizeof(version));
    }
}
