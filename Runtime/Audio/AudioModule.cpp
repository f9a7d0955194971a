// The audio's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"

namespace
{
// Every class of the module; all but the manager and the clips keep their stand-ins
// until they are built.
const int kAudioClasses[] = {ClassID_AudioManager,        ClassID_AudioListener,       ClassID_AudioSource,      ClassID_AudioClip,
                             ClassID_AudioBehaviour,      ClassID_SampleClip,          ClassID_AudioReverbFilter, ClassID_AudioHighPassFilter,
                             ClassID_AudioChorusFilter,   ClassID_AudioReverbZone,     ClassID_AudioEchoFilter,  ClassID_AudioLowPassFilter,
                             ClassID_AudioDistortionFilter, ClassID_AudioFilter,       ClassID_AudioMixer,       ClassID_AudioMixerGroup,
                             ClassID_AudioMixerSnapshot,  ClassID_BaseVideoTexture,    ClassID_WebCamTexture};

// What the player loop asks of audio: the manager's frame and pause, then
// the sound manager's frame.
class AudioModule : public IAudio
{
public:
    void SetPlayerPaused(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPlayerPause(paused);
    }
    void Update() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        if (manager == nullptr)
            return;
        manager->Update();
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->Update();
    }
};

AudioModule* s_AudioModule = nullptr;

void RegisterAudioClasses(void*)
{
    for (int classID : kAudioClasses)
        RecordClassCallbacks(classID);
}

void StartAudioModule(void*)
{
    if (s_AudioModule == nullptr)
        s_AudioModule = new AudioModule();
    GetAudioModuleSlot().Install(s_AudioModule);
}

void CleanupAudioModule(void*)
{
    GetAudioModuleSlot().Uninstall(s_AudioModule);
    delete s_AudioModule;
    s_AudioModule = nullptr;
}
}

void RegisterEngineModule_Audio()
{
    OverrideRegisterClassFunction(ClassID_AudioManager, &RegisterClass_AudioManager);
    OverrideRegisterClassFunction(ClassID_SampleClip, &RegisterClass_SampleClip);
    OverrideRegisterClassFunction(ClassID_AudioClip, &RegisterClass_AudioClip);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterAudioClasses);
    AddModuleCallback(kModuleStartList, &StartAudioModule);
    AddModuleCallback(kModuleCleanupList, &CleanupAudioModule);
}
