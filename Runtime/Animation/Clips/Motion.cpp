/*
 * Ties a motion's list of users to the object's life, and registers the abstract class under
 * NamedObject.
 */
#include "Runtime/Animation/Clips/Motion.h"

#include "Runtime/Core/Objects/ClassRegistration.h"

Motion::Motion(MemLabelIdentifier label) : NamedObject(label), m_MotionUsers(this)
{
}

// The list's own destructor unlinks whatever is still linked.
Motion::~Motion() = default;

void Motion::MainThreadCleanup()
{
    m_MotionUsers.Clear();
    NamedObject::MainThreadCleanup();
}

void RegisterClass_Motion()
{
    // The base must be registered first, because the call below names it as parent.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Motion, ClassID_NamedObject, "Motion", sizeof(Motion), nullptr, true, false);
}
