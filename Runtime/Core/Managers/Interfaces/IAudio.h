#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class AudioCustomFilter;
class Object;
namespace FMOD
{
class DSP;
}

// Interface of audio. The module that implements it declares the operations core code calls; core
// code reaches it through GetAudioModuleSlot(); until the module installs its implementation this
// base answers, doing nothing.
class IAudio
{
public:
    virtual ~IAudio() {}

    // What the player calls; the module overrides them.
    // The player's pause flag changed (true: paused); audio pauses or resumes.
    virtual void SetPlayerPaused(bool /*paused*/) {}
    // Each fixed step, before FixedUpdate: sources and listeners.
    virtual void FixedUpdate() {}
    // Once per frame, after LateUpdate.
    virtual void Update() {}
    virtual void StopVideoTextures() {}
    virtual void UpdateVideoTextures() {}
    // A level finished loading.
    virtual void VideoTexturesLevelLoaded() {}
    // A script behaviour was enabled (false) or disabled (true): its filter
    // unit passes the sound through unchanged while bypassed.
    virtual void SetDSPBypass(FMOD::DSP* /*unit*/, bool /*bypass*/) {}

    // A script behaviour's own filter unit, for the scripting bridge. Create
    // answers null for a behaviour without OnAudioFilterRead or on an inactive
    // game object; Delete releases the unit first.
    virtual AudioCustomFilter* CreateCustomFilter(Object& /*behaviour*/) { return nullptr; }
    virtual void DeleteCustomFilter(AudioCustomFilter* /*filter*/) {}
    virtual FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* /*filter*/) { return nullptr; }
    virtual FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* /*filter*/) { return nullptr; }
};

EngineServiceSlot<IAudio>& GetAudioModuleSlot();
