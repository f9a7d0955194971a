/*
 * Creates and registers a text asset subclass whose loading and storing are left entirely to its
 * base.
 */
#include "Runtime/Shaders/CGProgram.h"

#include <new>
#include "Runtime/Core/Objects/ClassRegistration.h"

namespace
{
Object* CGProgramFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    void* memory = AllocateObjectMemory(sizeof(CGProgram), label);
    // A failed allocation yields null instead of constructing into no memory.
    return memory ? new (memory) CGProgram(label) : nullptr;
}
}

CGProgram::CGProgram(MemLabelIdentifier label) : TextAsset(label)
{
}

void RegisterClass_CGProgram()
{
    // The parent's record must exist before the derived class is registered.
    if (Object::GetClassRecord(ClassID_TextAsset) == nullptr)
        RegisterClassByID(ClassID_TextAsset);
    Object::RegisterClass(ClassID_CGProgram, ClassID_TextAsset, "CGProgram", sizeof(CGProgram), CGProgramFactory, false,
                          false);
}
