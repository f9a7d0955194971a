#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class AudioCustomFilter;
class Object;
class WWW;
enum AwakeFromLoadMode : int;
namespace FMOD
{
class DSP;
}

// Interface of audio: how the player loop, the scripting bridge and the web
// bindings reach the audio module. Core code reaches it through
// GetAudioModuleSlot(); until the module installs its implementation this
// base answers, doing nothing (no audio). The operations keep one order, the
// one the module implements them in.
class IAudio
{
public:
    virtual ~IAudio() {}

    // The listener's pause (the listener's own binding sets it on the manager directly).
    virtual void SetPause(bool /*pause*/) {}
    // The player's pause flag changed (true: paused); audio pauses or resumes.
    virtual void SetPlayerPause(bool /*pause*/) {}
    // Each fixed step, before FixedUpdate: sources and listeners.
    virtual void FixedUpdate() {}
    // Once per frame, after LateUpdate.
    virtual void Update() {}
    virtual void StopVideoTextures() {}
    virtual void UpdateVideoTextures() {}
    // A level finished loading.
    virtual void PauseVideoTextures() {}
    // Two per-texture hooks run over every video texture; nothing in this
    // program calls them.
    virtual void VideoTexturesHook1() {}
    virtual void VideoTexturesHook2() {}
    // A new AudioClip (class 83) over the download; null when it cannot be made.
    virtual Object* CreateAudioClipFromDownload(WWW& /*download*/, bool /*stream*/, bool /*compressed*/, int /*audioType*/)
    {
        return nullptr;
    }
    // A file extension the module plays from a download.
    virtual bool IsPlayableExtension(const char* /*extension*/) { return false; }

    // A script behaviour's own filter unit, for the scripting bridge. Create
    // answers null for a behaviour without OnAudioFilterRead or on an inactive
    // game object; Delete releases the unit first.
    virtual FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* /*filter*/) { return nullptr; }
    virtual AudioCustomFilter* CreateCustomFilter(Object& /*behaviour*/) { return nullptr; }
    virtual void DeleteCustomFilter(AudioCustomFilter* /*filter*/) {}
    virtual FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* /*filter*/) { return nullptr; }
    // A script behaviour was enabled (false) or disabled (true): its filter
    // unit passes the sound through unchanged while bypassed.
    virtual void SetDSPBypass(FMOD::DSP* /*unit*/, bool /*bypass*/) {}
    // The audio manager's after-load step with `mode`.
    virtual void AudioManagerAfterLoad(AwakeFromLoadMode /*mode*/) {}
};

EngineServiceSlot<IAudio>& GetAudioModuleSlot();
