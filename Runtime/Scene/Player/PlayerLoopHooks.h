#pragma once

// Entry points through which optional modules take part in the frame. A
// module's start callback stores its entries and its cleanup clears them;
// PlayerLoop and PlayerRender call an entry only when it is not null. Some
// entries have no filler yet; they stay as extension points.
typedef void (*PlayerLoopHookFunction)();

enum PlayerLoopHookIndex
{
    kHookNavigationFirstStep = 0,     // before the Update pass
    kHookNavigationSecondStep = 1,    // after the Update pass and its delayed calls
    kHookFixedStepLast = 2,           // each fixed step, after the physics steps
    kHookAnimationThird = 3,          // animation step, third
    kHookAnimationFirst = 4,          // animation step, first
    kHookAnimatorFixedStep = 5,       // each fixed step, after FixedUpdate
    kHookPhysicsFixedStep = 6,        // each fixed step: one physics step
    kHookPhysicsFrameUpdate = 7,      // after the fixed-step loop
    kHookTimeScaleZero = 8,           // before the fixed-step loop while the time scale is 0
    kHookAfterAudioWhenRendering = 9, // after the audio update, when rendering with a valid device
    kHookBeforeFirstFixedStep = 10,   // before the first fixed step of a frame
    kHookPhysics2DFrameUpdate = 11,   // after the fixed-step loop, after entry 7
    kHookPhysics2DFixedStep = 12,     // each fixed step, after entry 6
    kHookLegacyAnimationSpare = 13,   // not called by the loop
    kHookLegacyAnimationUpdate = 14,  // each fixed step after entry 5, and the animation step, second
    kHookEndOfFrameThird = 15,
    kHookEndOfFrameFourth = 16,
    kHookAfterCameras = 17,           // PlayerRender, after the cameras (also screenshots)
    kHookStartOfFrameSecond = 18,     // after entry 23
    kHookEndOfFrameFirst = 19,        // also called by camera code
    kHookEndOfFrameSecond = 20,       // also called by camera code
    kHookLoopStartSecond = 21,        // very start of PlayerLoop, second
    kHookLoopStartFirst = 22,         // very start of PlayerLoop, first
    kHookTextRendering = 23,          // start of frame, after temporary render textures
    kHookParticlesStart = 24,         // after the animation step, before LateUpdate
    kHookParticlesFinish = 25,        // after entry 9
    kHookLegacyParticles = 26,        // after the audio update
    kHookWind = 27,                   // before the Update pass, after entry 0
    kHookGlobalIllumination = 28,     // after the pre-render updates
    kPlayerLoopHookCount = 29
};

struct PlayerLoopHooks
{
    PlayerLoopHookFunction hooks[kPlayerLoopHookCount]; // null: nothing to call
};

// The process-wide table, all null at program load. Main thread only.
PlayerLoopHooks& GetPlayerLoopHooks();
// Calls the entry when it is set.
void CallPlayerLoopHook(PlayerLoopHookIndex index);
// Empties every entry.
void ClearPlayerLoopHooks();
