/*
 * Stores an object's name under the object's own memory label and registers the class beneath its
 * parent.
 */
#include "Runtime/Core/Objects/NamedObject.h"

#include <cstring>

void NamedObject::SetName(const char* name)
{
    // Null becomes the empty name, as strcmp needs a string.
    if (name == nullptr)
        name = "";
    if (strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

namespace
{
// Abstract: never instantiated by class ID.
Object* NamedObjectFactory(MemLabelIdentifier, ObjectCreationMode)
{
    return nullptr;
}
}

void RegisterClass_NamedObject()
{
    // The parent's record must exist before this class names it.
    if (Object::GetClassRecord(ClassID_EditorExtension) == nullptr)
        RegisterClass_EditorExtension();
    Object::RegisterClass(ClassID_NamedObject, ClassID_EditorExtension, "NamedObject", sizeof(NamedObject),
                          NamedObjectFactory, true, false);
}
