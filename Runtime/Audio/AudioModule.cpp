// The audio's registration (see Core/Startup/EngineModules.def).
#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioBuiltInFilters.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioKitResult.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Textures/Video/WebCamTexture.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
// The module's classes, in its registration order. Every one is built and
// registers as itself; the two video texture classes register through the
// textures' own functions, recorded from this list.
const int kAudioClasses[] = {
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
#include "Runtime/Core/Managers/ModuleClasses/AudioClasses.def"
#undef ORVIX_MODULE_CLASS
};

// How the player loop, the scripting bridge and the web bindings reach audio.
// What the manager does is skipped while there is no manager (no audio).
class AudioModule : public IAudio
{
public:
    // The manager is looked up on every call instead of being kept, so the module holds no pointer
    // that could outlive it.
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(pause);
    }
    void SetPlayerPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPlayerPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        // One check covers both steps. The manager is updated before its sound manager, which may
        // be missing on its own.
        AudioManager* manager = GetAudioManagerPtr();
        if (manager == nullptr)
            return;
        manager->Update();
        if (SoundManager* sounds = manager->GetSoundManager())
            sounds->Update();
    }
    // The video textures live with the textures; the player drives them through here.
    void StopVideoTextures() override { ::StopVideoTextures(); }
    // The leading :: picks the free function. Without it the name would find this method and call
    // itself without end; the same holds for the other forwards that share a name with their
    // target.
    void UpdateVideoTextures() override { ::UpdateVideoTextures(); }
    void PauseVideoTextures() override { ::PauseVideoTextures(); }
    // The names in the interface say nothing of the work: the first hook takes the video textures
    // off the graphics device and the second puts them back.
    void VideoTexturesHook1() override { UnloadVideoTexturesFromGfxDevice(); }
    void VideoTexturesHook2() override { UploadVideoTexturesToGfxDevice(); }
    Object* CreateAudioClipFromDownload(WWW& download, bool stream, bool compressed, int audioType) override
    {
        return ::CreateAudioClipFromDownload(download, stream, compressed, audioType);
    }
    bool IsPlayableExtension(const char* extension) override { return ::IsPlayableExtension(extension); }
    // A null filter gives a null unit, here and in GetCustomFilterDSP, so a caller can pass on the
    // result of CreateCustomFilter without checking it.
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
    }
    // Returns nullptr when no filter can be made for the object. Otherwise the caller owns the
    // result and hands it back through DeleteCustomFilter.
    AudioCustomFilter* CreateCustomFilter(Object& object) override
    {
        Behaviour* behaviour = ObjectCast<Behaviour>(&object);
        const Orvix::GameObject* go = behaviour != nullptr ? behaviour->GetGameObjectPtr() : nullptr;
        // One test covers three cases: the object is not a Behaviour, it has no game object, or
        // its game object is inactive in the hierarchy. It also guarantees that behaviour is not
        // null further down.
        if (go == nullptr || !go->IsActiveInHierarchy())
            return nullptr;
        // The scripting side is asked last, so no reader is created for an object that fails the
        // checks above.
        void* reader = GetScriptingServices().CreateAudioFilterReader(object);
        if (reader == nullptr)
            return nullptr;
        return new AudioCustomFilter(*behaviour, reader);
    }
    // Matches the new in CreateCustomFilter; a null filter is harmless to delete.
    void DeleteCustomFilter(AudioCustomFilter* filter) override { delete filter; }
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override { return filter != nullptr ? filter->GetDSP() : nullptr; }
    void SetDSPBypass(FMOD::DSP* unit, bool bypass) override
    {
        // A null unit is skipped, so the result of GetCustomFilterDSP can be passed straight in.
        if (unit != nullptr)
            AUDIO_KIT_CALL("Runtime/Audio/AudioModule", unit->setBypass(bypass));
    }
    // Forwards the load mode unchanged; with no manager the call does nothing.
    void AudioManagerAfterLoad(AwakeFromLoadMode mode) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->OnCreatedOrLoaded(mode);
    }
};

// The one instance, owned by this file: StartAudioModule creates it and CleanupAudioModule deletes
// it. It is null outside that span.
AudioModule* s_AudioModule = nullptr;

// The unused parameter is there to fit the callback signature. The whole list is recorded, the
// video texture classes included, unlike kAudioOwnClasses.
void RegisterAudioClasses(void*)
{
    RecordModuleClasses(kAudioClasses, sizeof(kAudioClasses) / sizeof(kAudioClasses[0]));
}

void StartAudioModule(void*)
{
    // A repeated start without a cleanup between reuses the instance instead of leaking it.
    if (s_AudioModule == nullptr)
        s_AudioModule = new AudioModule();
    // From here on, code that goes through the slot reaches audio; the mixer's built-in effect
    // hooks follow.
    GetAudioModuleSlot().Install(s_AudioModule);
    audiomixer::GetMixerKitEffectHook().Install(&audiomixer::GetBuiltInKitEffectHooks());
}

void CleanupAudioModule(void*)
{
    // Undoes StartAudioModule in reverse. The slot must let go of the module before the delete, or
    // it would be left with a dangling pointer.
    audiomixer::GetMixerKitEffectHook().Uninstall(&audiomixer::GetBuiltInKitEffectHooks());
    GetAudioModuleSlot().Uninstall(s_AudioModule);
    delete s_AudioModule;
    // Cleared so that a later start builds a new module instead of installing the deleted one.
    s_AudioModule = nullptr;
}

// The classes this module registers itself (the video textures of its list
// are the textures' registrations).
const int kAudioOwnClasses[] = {
    ClassID_AudioManager,        ClassID_SampleClip,           ClassID_AudioClip,
    ClassID_AudioBehaviour,      ClassID_AudioListener,        ClassID_AudioSource,
    ClassID_AudioMixer,          ClassID_AudioMixerGroup,      ClassID_AudioMixerSnapshot,
    ClassID_AudioFilter,         ClassID_AudioChorusFilter,    ClassID_AudioDistortionFilter,
    ClassID_AudioEchoFilter,     ClassID_AudioHighPassFilter,  ClassID_AudioLowPassFilter,
    ClassID_AudioReverbFilter,   ClassID_AudioReverbZone};

// Sets up the class functions and the callbacks. The AudioModule itself is not built here but in
// StartAudioModule, when the module lifetime runs it.
void StartAudio()
{
    // Every ID overridden here must also stand in kAudioOwnClasses, because StopAudio removes the
    // overrides from that list. A class added to one and not the other would keep its override
    // after the stop, or have one removed that was never set.
    OverrideRegisterClassFunction(ClassID_AudioManager, &RegisterClass_AudioManager);
    OverrideRegisterClassFunction(ClassID_SampleClip, &RegisterClass_SampleClip);
    OverrideRegisterClassFunction(ClassID_AudioClip, &RegisterClass_AudioClip);
    OverrideRegisterClassFunction(ClassID_AudioBehaviour, &RegisterClass_AudioBehaviour);
    // The listener and the source also pass a class initializer; the other classes have just their
    // registration function.
    OverrideRegisterClassFunction(ClassID_AudioListener, &RegisterClass_AudioListener, &InitializeClass_AudioListener);
    OverrideRegisterClassFunction(ClassID_AudioSource, &RegisterClass_AudioSource, &InitializeClass_AudioSource);
    OverrideRegisterClassFunction(ClassID_AudioMixer, &RegisterClass_AudioMixer);
    OverrideRegisterClassFunction(ClassID_AudioMixerGroup, &RegisterClass_AudioMixerGroup);
    OverrideRegisterClassFunction(ClassID_AudioMixerSnapshot, &RegisterClass_AudioMixerSnapshot);
    OverrideRegisterClassFunction(ClassID_AudioFilter, &RegisterClass_AudioFilter);
    OverrideRegisterClassFunction(ClassID_AudioChorusFilter, &RegisterClass_AudioChorusFilter);
    OverrideRegisterClassFunction(ClassID_AudioDistortionFilter, &RegisterClass_AudioDistortionFilter);
    OverrideRegisterClassFunction(ClassID_AudioEchoFilter, &RegisterClass_AudioEchoFilter);
    OverrideRegisterClassFunction(ClassID_AudioHighPassFilter, &RegisterClass_AudioHighPassFilter);
    OverrideRegisterClassFunction(ClassID_AudioLowPassFilter, &RegisterClass_AudioLowPassFilter);
    OverrideRegisterClassFunction(ClassID_AudioReverbFilter, &RegisterClass_AudioReverbFilter);
    OverrideRegisterClassFunction(ClassID_AudioReverbZone, &RegisterClass_AudioReverbZone);
    AddModuleCallback(kModuleClassRegistrationList, &RegisterAudioClasses);
    // Start and cleanup are added as a pair, and StopAudio has to name the same two functions to
    // remove them.
    AddModuleLifetime(&StartAudioModule, &CleanupAudioModule);
}

// The module interface goes first: it is the last thing the engine made.
void StopAudio()
{
    // The steps run in the opposite order to StartAudio: lifetime, then class list, then
    // overrides.
    RemoveModuleLifetime(&StartAudioModule, &CleanupAudioModule);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterAudioClasses);
    RemoveRegisterClassOverrides(kAudioOwnClasses, sizeof(kAudioOwnClasses) / sizeof(kAudioOwnClasses[0]));
}
}

// The module's entry point. It hands over the name and the start and stop functions and calls
// neither itself.
void RegisterEngineModule_Audio()
{
    DeclareEngineModule({"Audio", &StartAudio, &StopAudio});
}
