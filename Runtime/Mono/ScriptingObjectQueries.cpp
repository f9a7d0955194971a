#include "Runtime/Mono/ScriptingObjectQueries.h"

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
