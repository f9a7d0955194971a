#pragma once
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Core/Math/Vector3.h"

// Class 81: the ears of the scene. While enabled it is listed in the audio
// manager, and each frame (or fixed step, when a Rigidbody moves it) its
// world position, velocity and orientation become the kit's listener 0.
// Stores only the Behaviour part.
class AudioListener : public AudioBehaviour
{
public:
    explicit AudioListener(MemLabelIdentifier label);
    ~AudioListener() override;

    ORVIX_DECLARE_CLASS_ID(AudioListener)
    DECLARE_OBJECT_SERIALIZE()

    void Update() override;
    void FixedUpdate() override;

    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    AudioListNode<AudioListener>& GetManagerLink() { return m_ManagerLink; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Sends position, velocity (from the last position over the step) and
    // the axes to the kit.
    void UpdateListener();

    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
    AudioListNode<AudioListener> m_ManagerLink;
};

void RegisterClass_AudioListener();
