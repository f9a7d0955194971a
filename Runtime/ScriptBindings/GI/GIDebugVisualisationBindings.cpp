// Internal calls of OrvixEngineInternal.GIDebugVisualisation: static, on the
// GI debug-visualisation state; without it they do nothing and read zero.

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIDebugVisualisation.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Resets the runtime's input textures, then has the visualisation state forget the texture it
// holds. The two objects are looked up separately, so the state is cleared even when no runtime
// exists, and the runtime is reset even when no state exists.
void GIDebugVisualisation_CUSTOM_ResetRuntimeInputTextures()
{
    if (EnlightenRuntimeManager* runtime = GetGIRuntime())
        runtime->ResetRuntimeInputTextures();
    if (GIDebugVisualisationState* state = GetGIDebugVisualisation())
        state->ForgetTexture();
}

// Play, pause and stop drive two flags, cycle mode and paused. Play sets them to (true, false), so
// it both starts a cycle and resumes a paused one.
void GIDebugVisualisation_CUSTOM_PlayCycleMode()
{
    if (GIDebugVisualisationState* state = GetGIDebugVisualisation())
    {
        state->SetCycleMode(true);
        state->SetPaused(false);
    }
}

// Touches only the paused flag. From a running cycle the pair becomes (true, true), so cycle mode
// still reads as on while paused.
void GIDebugVisualisation_CUSTOM_PauseCycleMode()
{
    if (GIDebugVisualisationState* state = GetGIDebugVisualisation())
        state->SetPaused(true);
}

// Ends at (false, false). Clearing the paused flag as well keeps get_pauseCycleMode from reporting
// a pause after the cycle has been stopped.
void GIDebugVisualisation_CUSTOM_StopCycleMode()
{
    if (GIDebugVisualisationState* state = GetGIDebugVisualisation())
    {
        state->SetCycleMode(false);
        state->SetPaused(false);
    }
}

// Reports the mode, not whether it is advancing: a paused cycle still answers true. A script that
// needs to know whether it is moving must read pauseCycleMode too.
bool GIDebugVisualisation_Get_Custom_PropCycleMode()
{
    const GIDebugVisualisationState* state = GetGIDebugVisualisation();
    return state != nullptr && state->GetCycleMode();
}

// Read apart from cycle mode. PauseCycleMode does not check that a cycle is on, so this can be
// true while cycleMode is false.
bool GIDebugVisualisation_Get_Custom_PropPauseCycleMode()
{
    const GIDebugVisualisationState* state = GetGIDebugVisualisation();
    return state != nullptr && state->IsPaused();
}

// Without a state the result is the enum's zero value, which is also what a state holding kind 0
// returns.
ScriptingEnum<ManagedEnum::GITextureType> GIDebugVisualisation_Get_Custom_PropTexType()
{
    const GIDebugVisualisationState* state = GetGIDebugVisualisation();
    return state != nullptr ? state->GetTextureKind() : 0;
}

// The kind is handed on unchanged; without a state the choice is dropped, and a later read gives 0
// instead of the value set.
void GIDebugVisualisation_Set_Custom_PropTexType(ScriptingEnum<ManagedEnum::GITextureType> value)
{
    if (GIDebugVisualisationState* state = GetGIDebugVisualisation())
        state->SetTextureKind(value);
}

// The count is passed on as given, sign included; the state decides what a negative or oversized
// skip does. This does not touch the play or pause flags here.
void GIDebugVisualisation_CUSTOM_CycleSkipInstances(int skip)
{
    if (GIDebugVisualisationState* state = GetGIDebugVisualisation())
        state->CycleSkipInstances(skip);
}

// The counterpart of CycleSkipInstances for systems; each has its own entry on the state, so the
// two are requested separately.
void GIDebugVisualisation_CUSTOM_CycleSkipSystems(int skip)
{
    if (GIDebugVisualisationState* state = GetGIDebugVisualisation())
        state->CycleSkipSystems(skip);
}

void RegisterInternalCalls_OrvixEngineInternalGIDebugVisualisation()
{
    // The two cycle flags have getters only, because scripts change them through the play, pause
    // and stop calls. The texture type is the one property with a setter, hence the one property
    // row.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngineInternal.GIDebugVisualisation::ResetRuntimeInputTextures",
                         &GIDebugVisualisation_CUSTOM_ResetRuntimeInputTextures),
        BindInternalCall("OrvixEngineInternal.GIDebugVisualisation::PlayCycleMode",
                         &GIDebugVisualisation_CUSTOM_PlayCycleMode),
        BindInternalCall("OrvixEngineInternal.GIDebugVisualisation::PauseCycleMode",
                         &GIDebugVisualisation_CUSTOM_PauseCycleMode),
        BindInternalCall("OrvixEngineInternal.GIDebugVisualisation::StopCycleMode",
                         &GIDebugVisualisation_CUSTOM_StopCycleMode),
        BindInternalCall("OrvixEngineInternal.GIDebugVisualisation::get_cycleMode",
                         &GIDebugVisualisation_Get_Custom_PropCycleMode),
        BindInternalCall("OrvixEngineInternal.GIDebugVisualisation::get_pauseCycleMode",
                         &GIDebugVisualisation_Get_Custom_PropPauseCycleMode),
        ORVIX_BIND_PROPERTY("OrvixEngineInternal.GIDebugVisualisation", "texType",
                            GIDebugVisualisation_Get_Custom_PropTexType,
                            GIDebugVisualisation_Set_Custom_PropTexType),
        BindInternalCall("OrvixEngineInternal.GIDebugVisualisation::CycleSkipInstances",
                         &GIDebugVisualisation_CUSTOM_CycleSkipInstances),
        BindInternalCall("OrvixEngineInternal.GIDebugVisualisation::CycleSkipSystems",
                         &GIDebugVisualisation_CUSTOM_CycleSkipSystems),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
