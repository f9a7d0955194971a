/*
 * Keeps one fixed-capacity callback list per frame phase and runs a list when its phase is
 * reached. The lists are static, so a registration lasts until it is removed or everything is
 * cleared. Except for RunFramePhase, the functions that take a phase check its range first and
 * treat a bad one as empty.
 */
#include "Runtime/Scene/Player/FramePhases.h"

#include "Runtime/Core/Utilities/Containers/CallbackArray.h"

namespace
{
CallbackArray<FramePhaseCallback, kFramePhaseCapacity> s_FramePhases[kFramePhaseCount];

// Indexed by FramePhase, so the order must match the enum; a phase added without a name here would
// get a null pointer.
const char* const kFramePhaseNames[kFramePhaseCount] = {
    "ScriptReleases", "TextRendering", "CanvasRects", "FixedAnimation", "FixedPhysics", "PhysicsFrameUpdate", "NavigationUpdate", "Wind",
    "NavigationObstacles", "Animation", "ParticleJobsStart", "ClothScene", "LegacyParticles", "ParticlesFinish",
    "GlobalIllumination", "QueuedMessages", "CanvasesBeforeRender", "CanvasOverlay"};

bool IsValidPhase(FramePhase phase)
{
    return phase >= 0 && phase < kFramePhaseCount;
}
}

bool AddFramePhaseCallback(FramePhase phase, FramePhaseCallback callback)
{
    return IsValidPhase(phase) && s_FramePhases[phase].Add(callback, kFramePhaseNames[phase]);
}

void RemoveFramePhaseCallback(FramePhase phase, FramePhaseCallback callback)
{
    if (IsValidPhase(phase))
        s_FramePhases[phase].Remove(callback);
}

void RunFramePhase(FramePhase phase)
{
    // The phase is used as an index directly, so the caller must pass one below kFramePhaseCount.
    s_FramePhases[phase].Run();
}

int GetFramePhaseCallbackCount(FramePhase phase)
{
    return IsValidPhase(phase) ? s_FramePhases[phase].Size() : 0;
}

int GetFramePhaseCallbackCount(FramePhase phase, const char* module)
{
    return IsValidPhase(phase) ? s_FramePhases[phase].SizeOwnedBy(module) : 0;
}

const char* GetFramePhaseName(FramePhase phase)
{
    return IsValidPhase(phase) ? kFramePhaseNames[phase] : "";
}

void ClearFramePhases()
{
    for (auto& callbacks : s_FramePhases)
        callbacks.Clear();
}
