#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/GI/Enlighten/SortedGuidArray.h"

// A light as GI change detection sees it: its GI hash and the instance ID
// of the Light component.
struct GILightRecord
{
    Hash128 guid; // the light hash, in the GUID position
    int32_t instanceID;
};

struct GILightDiff
{
    dynamic_array<GILightRecord> added{kMemTempAlloc};
    dynamic_array<GILightRecord> removed{kMemTempAlloc};
};

// The registry's update flags (GetUpdateFlags).
enum GIUpdateFlags
{
    kGIUpdateLights = 8,
    kGIUpdateEnvironment = 16,
    kGIUpdateHook = 32,
    kGIUpdateFrame = 64
};

// Light bake types (GetLightMask).
enum GILightMaskBits
{
    kGILightMixed = 1,
    kGILightBaked = 2,
    kGILightRealtime = 4
};

// How the GI registry drives a GI scene manager. Keeps what the registry's
// change detection compares against: the lights it was last told about and
// the last environment hash.
class GISceneManagerClient
{
public:
    GISceneManagerClient() = default;
    virtual ~GISceneManagerClient() {}

    // Clients are updated in ascending order.
    virtual int GetOrder() const { return 0x7FFFFFFF; }
    virtual int GetUpdateFlags() const { return 0; }
    // Entering and leaving play mode; the player itself never does either.
    virtual void PlayModeHook() {}
    virtual void ExitPlayModeHook() {}
    virtual void OnSceneLoaded(const char* /*sceneName*/) {}
    virtual void PerFrameHook() {}
    // Applies the diff to the light set.
    virtual void UpdateLights(const GILightDiff& diff, int qualifyingLightCount);
    virtual void SetEnvironment(const Hash128& environmentHash) { m_EnvironmentHash = environmentHash; }
    virtual int GetLightMask() const { return kGILightMixed | kGILightBaked; }
    virtual void Update() {}
    // Clears the light set and zeroes the environment hash.
    virtual void Reset();
    virtual void ResetRuntimeInputTextures() {}
    // The scene's render settings' environment hash; zero without them.
    virtual Hash128 GetEnvironmentHash();
    virtual bool IsActive() { return true; }

    SortedGuidArray<GILightRecord>& GetLightSet() { return m_Lights; }
    const Hash128& GetCurrentEnvironmentHash() const { return m_EnvironmentHash; }

private:
    SortedGuidArray<GILightRecord> m_Lights;
    Hash128 m_EnvironmentHash;
};
