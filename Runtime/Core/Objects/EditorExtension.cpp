/*
 * Registers a concrete class directly under Object, making sure Object's own record exists first,
 * because an unknown base would leave the base pointer null.
 */
#include "Runtime/Core/Objects/EditorExtension.h"

namespace
{
Object* EditorExtensionFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<EditorExtension>(label);
}
}

void RegisterClass_EditorExtension()
{
    if (Object::GetClassRecord(ClassID_Object) == nullptr)
        RegisterClass_Object();
    Object::RegisterClass(ClassID_EditorExtension, ClassID_Object, "EditorExtension", sizeof(EditorExtension),
                          EditorExtensionFactory, false, false);
}
