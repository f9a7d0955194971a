#pragma once
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/GameObject/ListenerList.h"

class AnimationClip;
struct MessageDescriptor;

// Class 207: the abstract base of everything a controller state can play.
// It keeps the list of its users: each controller that plays it links its own
// dependency list with `motionUsers`, so one message reaches every such
// controller and a controller unlinks itself from all its motions at once.
// Main thread only.
class Motion : public NamedObject
{
public:
    ~Motion() override;

    ORVIX_DECLARE_CLASS_ID(Motion)
    // Unlinks every user, on both ends.
    void MainThreadCleanup() override;

    virtual float GetAverageDuration() = 0;
    virtual float GetAverageAngularSpeed() = 0;
    virtual Vector3f GetAverageSpeed() = 0;
    virtual float GetApparentSpeed() = 0;
    virtual bool IsLooping() = 0;
    virtual bool IsHumanMotion() = 0;
    virtual bool IsLegacy() = 0;
    // Links a controller's dependency list with `motionUsers`.
    virtual void AddDependency(ListenerList& controllerDependencies) = 0;
    // The clips the motion consists of.
    virtual dynamic_array<AnimationClip*> CollectClips() = 0;

    // Sends the message to every user, the one linked last first; a user may
    // unlink itself (or others) while it handles the message.
    void NotifyMotionUsers(const MessageDescriptor& message) { m_MotionUsers.SendMessage(message); }

    ListenerList& GetMotionUsers() { return m_MotionUsers; }
    const ListenerList& GetMotionUsers() const { return m_MotionUsers; }

protected:
    explicit Motion(MemLabelIdentifier label);

private:
    ListenerList m_MotionUsers; // owned by this motion
};

void RegisterClass_Motion();
