#pragma once
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioList.h"
#include "Runtime/Audio/AudioScriptFilters.h"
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
    // Before the kit closes: the filter units go, and come back on the
    // next update once the kit runs again.
    void ReleaseKitObjects();
    // A script component's unit follows its enabled state.
    void SetScriptFilterBypass(int componentID, bool bypass) { SetAudioScriptFilterBypass(m_ScriptFilters, componentID, bypass); }
    // A filter came beside: it is placed with the next update.
    void RefreshScriptFilters() { m_ScriptFiltersPending = IsAddedToManager(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Sends position, velocity (from the last position over the step) and
    // the axes to the kit.
    void UpdateListener();
    // Sources beside the listener give up or take back the script filters.
    void RefreshSourcesScriptFilters();

    Vector3f m_LastPosition;
    int m_VelocityUpdateMode;
    AudioListNode<AudioListener> m_ManagerLink;
    // Script filters of the game object, on the FX_IgnoreVol group: they act
    // on every source that does not bypass the listener's effects.
    std::vector<AudioScriptFilter> m_ScriptFilters;
    bool m_ScriptFiltersPending = false; // looked for on the next update
};

void RegisterClass_AudioListener();
