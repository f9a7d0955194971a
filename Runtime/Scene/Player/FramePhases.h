#pragma once

// The points of the player loop where optional modules do their per-frame
// work, named for what runs there and listed in the order a frame reaches
// them. A module adds its callbacks from its registration function
// (Core/Startup/EngineModules.def); several modules may fill one phase, and
// its callbacks run in the order they were added, which is module order.
// Adding to a full phase is reported and refused. Main thread only.
typedef void (*FramePhaseCallback)();

enum FramePhase
{
    kFramePhaseScriptReleases = 0,     // start of frame: releases the scripts' finalizers queued for the main thread
    kFramePhaseTextRendering,          // start of frame: text rendering's per-frame update
    kFramePhaseCanvasRects,            // start of frame: screen-space canvases sized to the screen
    kFramePhaseFixedAnimation,         // each fixed step, after FixedUpdate: animator fixed pass, legacy animation
    kFramePhaseFixedPhysics,           // each fixed step: one 3D physics step, then one 2D physics step
    kFramePhasePhysicsFrameUpdate,     // after the fixed steps, play mode: 3D, then 2D physics per-frame update
    kFramePhaseNavigationUpdate,       // before Update: carving results, off-mesh links, crowd and agents
    kFramePhaseWind,                   // before Update: the wind update with the current game time
    kFramePhaseNavigationObstacles,    // after Update and its delayed calls: obstacles, their carving jobs
    kFramePhaseAnimation,              // after Update, play mode: legacy animation's update
    kFramePhaseParticleJobsStart,      // before LateUpdate: the particle update jobs start
    kFramePhaseClothScene,             // after LateUpdate: the cloth scene's step and the cloths' write-back
    kFramePhaseLegacyParticles,        // after the audio update: legacy particles' per-frame update
    kFramePhaseParticlesFinish,        // after the audio update: the particle update's end
    kFramePhaseGlobalIllumination,     // after the pre-render updates, before the frame observer: the GI update
    kFramePhaseQueuedMessages,         // after skinning: the queued send-message calls
    kFramePhaseCanvasesBeforeRender,   // after LateUpdate, audio and the update manager: canvas placement, geometry rebuild
    kFramePhaseCanvasOverlay,          // after the cameras, before the GUI repaint: overlay canvases drawn
    kFramePhaseCount
};

enum
{
    kFramePhaseCapacity = 8 // callbacks one phase holds
};

bool AddFramePhaseCallback(FramePhase phase, FramePhaseCallback callback);
// Removes every entry equal to the callback.
void RemoveFramePhaseCallback(FramePhase phase, FramePhaseCallback callback);
// Calls the phase's callbacks in order; an empty phase costs one test.
void RunFramePhase(FramePhase phase);
int GetFramePhaseCallbackCount(FramePhase phase);
// Those added while `module`'s start ran ("": outside any module's start).
int GetFramePhaseCallbackCount(FramePhase phase, const char* module);
// "TextRendering", "FixedPhysics", ...
const char* GetFramePhaseName(FramePhase phase);
// Empties every phase (tests).
void ClearFramePhases();
