/*
 * Gives audio components the step in which to update their velocity, their position and the
 * inverse step time, each with a fallback when the transform or the time manager is absent.
 */
#include "Runtime/Audio/AudioBehaviour.h"

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"

int AudioBehaviour::ResolveVelocityUpdateMode(int& mode) const
{
    // A mode that is already settled returns at once, so the hierarchy is walked only while the
    // mode is automatic; a Rigidbody added later does not change the result.
    if (mode != kVelocityUpdateAuto)
        return mode;
    // This stays when the walk finds no Rigidbody, or when there is no transform to start from.
    mode = kVelocityUpdateDynamic;
    for (const Transform* t = GetTransformPtr(); t != nullptr; t = t->GetParent())
    {
        const Orvix::GameObject* go = t->GetGameObjectPtr();
        if (go != nullptr && go->QueryComponentExactClassID(ClassID_Rigidbody) != nullptr)
        {
            mode = kVelocityUpdateFixed;
            break;
        }
    }
    return mode;
}

Vector3f AudioBehaviour::GetWorldPosition() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

float AudioBehaviour::InverseStepTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetInvDeltaTime() : 0.0f;
}

FMOD_VECTOR AudioBehaviour::KitVector(const Vector3f& v) { return FMOD_VECTOR{v.x, v.y, v.z}; }

void RegisterClass_AudioBehaviour()
{
    // The parent needs a class record before the registration below names it.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    // Abstract: its factory makes nothing.
    Object::RegisterClass(ClassID_AudioBehaviour, ClassID_Behaviour, "AudioBehaviour", sizeof(AudioBehaviour), nullptr, true, false);
}
