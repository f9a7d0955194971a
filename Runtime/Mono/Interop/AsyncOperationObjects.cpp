/*
 * Ties a native AsyncOperation to its managed handle by storing the pointer in a field of the
 * handle, and sets reference fields of managed objects by name.
 */
#include "Runtime/Mono/Interop/AsyncOperationObjects.h"

#include <atomic>
#include <cstring>

#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"

namespace
{
// The offset of OrvixEngine.AsyncOperation's pointer field in any handle:
// base-class fields keep their offset in derived classes.
int AsyncOperationPointerOffset(MonoClass* klass)
{
    MonoClass* base = klass;
    while (base != nullptr && strcmp(mono_class_get_name(base), "AsyncOperation") != 0)
        base = mono_class_get_parent(base);
    if (base == nullptr)
        return -1;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(base, &iterator))
    {
        // Mono's walk gives static fields too, which have no place in the instance; the first
        // instance field is taken as the pointer.
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
            return static_cast<int>(mono_field_get_offset(field));
    }
    return -1;
}
}

std::atomic<AsyncOperation*>* AsyncOperationSlotOfObject(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return nullptr;
    const int offset = AsyncOperationPointerOffset(mono_object_get_class(reinterpret_cast<MonoObject*>(handle)));
    if (offset < 0)
        return nullptr;
    static_assert(sizeof(std::atomic<AsyncOperation*>) == sizeof(void*), "a plain pointer field");
    // Mono's offset counts from the start of the object, header included, so it is added to the
    // handle's address as it is.
    return reinterpret_cast<std::atomic<AsyncOperation*>*>(reinterpret_cast<char*>(handle) + offset);
}

ScriptingObjectPtr CreateAsyncOperationObject(AsyncOperation* operation, int commonClassIndex)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr handle = InstantiateCommonScriptingClass(commonClassIndex);
    std::atomic<AsyncOperation*>* slot = AsyncOperationSlotOfObject(handle);
    if (slot == nullptr)
    {
        // The function takes over the caller's reference: it is released here when there is no
        // handle or no slot, and otherwise goes with the pointer into the handle.
        operation->Release();
        return nullptr;
    }
    slot->store(operation);
    return handle;
}

void SetScriptingObjectReferenceField(ScriptingObjectPtr object, const char* fieldName, ScriptingObjectPtr value)
{
    if (object == nullptr)
        return;
    MonoClass* klass = mono_object_get_class(reinterpret_cast<MonoObject*>(object));
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        // The search starts at the object's own class, so a derived field hides a base one of the
        // same name. An unknown name changes nothing.
        if (MonoClassField* field = mono_class_get_field_from_name(klass, fieldName))
        {
            // For a reference field Mono takes the object itself, not the address of a variable
            // that holds it.
            mono_field_set_value(reinterpret_cast<MonoObject*>(object), field, value);
            return;
        }
    }
}
