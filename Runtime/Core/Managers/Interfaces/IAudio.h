#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class Object;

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
    // A script behaviour was enabled (false) or disabled (true): its script
    // filters pass the sound through unchanged while bypassed.
    virtual void SetDSPBypass(Object& /*behaviour*/, bool /*bypass*/) {}
};

EngineServiceSlot<IAudio>& GetAudioModuleSlot();
