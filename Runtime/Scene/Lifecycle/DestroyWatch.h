#pragma once
#include <cstdint>

#include "Runtime/Core/Objects/Object.h"

// Watches one object across calls that run receivers of engine messages,
// which may destroy it (scripts can, from any message). A destroyed object's
// memory may already be freed, so nothing of it is read to find out: the ID
// is looked up again, and only when some object left the instance-ID map
// since the last look.
class DestroyWatch
{
public:
    // A null object counts as gone.
    explicit DestroyWatch(const Object* object)
        : m_Object(object)
        , m_InstanceID(object != nullptr ? object->GetInstanceID() : 0)
        , m_EraseCount(Object::GetInstanceIDEraseCount())
        , m_Gone(object == nullptr)
    {
    }

    bool IsGone()
    {
        if (m_Gone)
            return true;
        const uint64_t eraseCount = Object::GetInstanceIDEraseCount();
        if (eraseCount == m_EraseCount)
            return false;
        m_EraseCount = eraseCount;
        m_Gone = Object::IDToPointer(m_InstanceID) != m_Object;
        return m_Gone;
    }

private:
    const Object* m_Object;
    int m_InstanceID;
    uint64_t m_EraseCount; // the count at the last look
    bool m_Gone;
};
