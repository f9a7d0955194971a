/*
 * Keeps one lazily built state with a default cursor, a current cursor and a cache of records by
 * texture key. Setting a cursor looks the texture up, reuses or replaces its record and copies the
 * result into the current cursor; a null texture copies the default back instead. Records are held
 * and returned by value, so erasing a cache entry never disturbs the current cursor or a caller's
 * copy.
 */
#include "Runtime/Core/Misc/CursorState.h"

#include <cmath>
#include <functional>
#include <map>
#include <new>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"

namespace
{
typedef std::map<uint32_t, CursorRecord, std::less<uint32_t>,
                 stl_allocator<std::pair<const uint32_t, CursorRecord>, kMemTexture> >
    CursorCache;

struct CursorState
{
    CursorRecord defaultCursor;
    CursorRecord currentCursor;
    uint32_t defaultSet; // 1 once a default cursor was given
    CursorCache cache;   // keyed by texture device ID
};

// Applied to each axis on its own: 0.5 and 0.50001 differ by 0.00001 and miss. From 16 upwards
// neighbouring floats lie further apart than this, so there only equal values match.
const float kHotspotTolerance = 0.000001f;

CursorState* s_CursorState = nullptr;

CursorState& GetCursorState()
{
    if (s_CursorState == nullptr)
    {
        void* memory = MallocInternal(sizeof(CursorState), alignof(CursorState), kMemTexture, 0, "", __LINE__);
        s_CursorState = new (memory) CursorState();
        s_CursorState->defaultCursor = CursorRecord{0, 0, 0.0f, 0.0f};
        s_CursorState->currentCursor = CursorRecord{0, 0, 0.0f, 0.0f};
        s_CursorState->defaultSet = 0;
    }
    return *s_CursorState;
}

uint32_t TextureID(Object& texture)
{
    if (CursorTextureIDFunction function = GetCursorTextureIDHook().Get())
        return function(texture);
    // The cast maps IDs one to one, a negative one wrapping to a large key: -2 becomes 4294967294.
    return static_cast<uint32_t>(texture.GetInstanceID());
}
}

void SetDefaultCursor(Object* texture, float hotspotX, float hotspotY)
{
    CursorState& state = GetCursorState();
    if (texture == nullptr)
        return;
    // The default is not entered in the cache, so a later SetCursor with the same texture still
    // adds its own record.
    const CursorRecord record = {0, texture->GetInstanceID(), hotspotX, hotspotY};
    state.defaultCursor = record;
    state.currentCursor = record;
    state.defaultSet = 1;
}

void SetCursor(Object* texture, float hotspotX, float hotspotY)
{
    CursorState& state = GetCursorState();
    if (texture == nullptr)
    {
        state.currentCursor = state.defaultCursor;
        return;
    }
    const uint32_t key = TextureID(*texture);
    CursorCache::iterator found = state.cache.find(key);
    if (found != state.cache.end())
    {
        const CursorRecord& cached = found->second;
        if (std::fabs(cached.hotspotX - hotspotX) <= kHotspotTolerance &&
            std::fabs(cached.hotspotY - hotspotY) <= kHotspotTolerance)
        {
            state.currentCursor = cached;
            return;
        }
        // The old entry has to go first, since insert on a map leaves an existing key's value as
        // it is.
        state.cache.erase(found);
    }
    const CursorRecord record = {0, texture->GetInstanceID(), hotspotX, hotspotY};
    state.cache.insert(std::make_pair(key, record));
    state.currentCursor = record;
}

void DestroyCursorState()
{
    // With no state yet, this builds an empty one and frees it again below.
    CursorState& state = GetCursorState();
    state.~CursorState();
    FreeWithLabel(&state, kMemTexture);
    // The null pointer is what makes the next GetCursorState build a new state.
    s_CursorState = nullptr;
}

CursorRecord GetDefaultCursor() { return GetCursorState().defaultCursor; }
CursorRecord GetCurrentCursor() { return GetCursorState().currentCursor; }
bool IsDefaultCursorSet() { return GetCursorState().defaultSet != 0; }
size_t GetCursorCacheSize() { return GetCursorState().cache.size(); }

bool FindCachedCursor(uint32_t textureID, CursorRecord& out)
{
    CursorState& state = GetCursorState();
    CursorCache::const_iterator found = state.cache.find(textureID);
    if (found == state.cache.end())
        return false;
    // Written only on a hit; after a miss the caller's record keeps its old contents.
    out = found->second;
    return true;
}

bool CursorStateExists() { return s_CursorState != nullptr; }

ORVIX_DEFINE_HOOK_SLOT(CursorTextureID, CursorTextureIDFunction)
