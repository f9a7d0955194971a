#include "Runtime/Mono/ScriptingObjectQueries.h"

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
    slots.items = FieldSlot(list, "_items");
    slots.size = FieldSlot(list, "_size");
    slots.version = FieldSlot(list, "_version");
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
