#pragma once
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Startup/EngineService.h"

class Object;

// The hardware mouse cursor: the default from the player settings, the one
// scripts asked for, and one record per texture used as a cursor. Created on
// first use, freed by DestroyCursorState at engine shutdown. Main thread.

// 16 bytes, as the platform's cursor layer reads it.
struct CursorRecord
{
    uint32_t handle;           // always 0 here
    int32_t textureInstanceID; // 0 for none
    float hotspotX;
    float hotspotY;
};
static_assert(sizeof(CursorRecord) == 16, "four 32-bit words");

// A null texture changes nothing; otherwise default and current both become
// the texture with the hotspot.
void SetDefaultCursor(Object* texture, float hotspotX, float hotspotY);
// Null goes back to the default cursor. A texture reuses its cached record
// when the hotspot matches within 0.000001, else gets a fresh one.
void SetCursor(Object* texture, float hotspotX, float hotspotY);
// Frees the cache and the state (a later call starts over).
void DestroyCursorState();

// Reads; the state is created when absent.
CursorRecord GetDefaultCursor();
CursorRecord GetCurrentCursor();
bool IsDefaultCursorSet();
size_t GetCursorCacheSize();
// The cached record of a texture device ID; false when none.
bool FindCachedCursor(uint32_t textureID, CursorRecord& out);
// Whether the state exists (tests and shutdown checks).
bool CursorStateExists();

// The texture subsystem answers a texture's device ID (its TextureID), the
// key of the cursor cache. Until one is installed a texture is keyed by its
// instance ID, which is unique per texture just the same.
typedef uint32_t (*CursorTextureIDFunction)(Object& texture);
EngineHookSlot<CursorTextureIDFunction>& GetCursorTextureIDHook();
