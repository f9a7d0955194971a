#pragma once
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Core/Math/Vector3.h"

// Class 81: the ears of the scene. While enabled it is listed in the audio
// manager, and each frame (or fixed step, when a Rigidbody moves it) its
// world position, velocity and orientation become the kit's listener 0, and
// the script filters of its game object act on the listener's mix.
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
    // Before the kit closes: the script components' units it holds go, and
    // come back on the next update once the kit runs again.
    void ReleaseKitObjects();
    // A filter came beside: it is placed with the next update.
    void RefreshFilters() { m_FiltersPending = IsAddedToManager(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Sends position, velocity (from the last position over the step) and
    // the axes to the kit.
    void UpdateListener();
    // The units of the game object's filters and script components, in
    // component order, into the FX_IgnoreVol group's chain: they act on every
    // source that does not bypass the listener's effects.
    void ApplyFilters();
    // Sources beside the listener give up or take back the script filters.
    void RefreshSourcesFilters();

    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
    AudioListNode<AudioListener> m_ManagerLink;
    bool m_FiltersPending = false; // looked for on the next update
};

void RegisterClass_AudioListener();
void InitializeClass_AudioListener();
