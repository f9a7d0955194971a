/*
 * Steps a selection through the scene's realtime-GI renderers and draws the selected object's
 * bounds and debug texture for a camera. A step rebuilds the entry list from the current scene
 * mapping, so only the index, object ID and system GUID carry over between steps. Draw ties it
 * together: it advances the timer, looks the object up, refreshes the texture, then draws. The
 * object and the texture are held as instance IDs and looked up at each use, never as kept
 * pointers.
 */
#include "Runtime/GI/GIDebugVisualisation.h"

#include <cstdlib>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugDrawing.h"
#include "Runtime/GI/Enlighten/GIDebugTextures.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"

namespace
{
GIDebugVisualisationState* s_State = nullptr;
}

void GIDebugVisualisationState::BuildCycleList(std::vector<CycleEntry>& out)
{
    out.clear();
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    for (size_t i = 0; i < mapping.m_Renderers.size(); ++i)
    {
        const EnlightenRendererInformation& renderer = mapping.m_Renderers[i];
        const int instanceID = renderer.renderer.GetInstanceID();
        int first = 0;
        int nx = 0;
        int ny = 0;
        // The entries of one terrain share its instance ID; keeping just the one its first chunk's
        // system points back to makes the terrain a single stop in the cycle.
        if (mapping.FindTerrainChunks(instanceID, first, nx, ny) &&
            mapping.m_Systems[static_cast<size_t>(first)].rendererIndex != i)
            continue;
        // A renderer whose system index is out of range is still listed, with the default GUID.
        Hash128 system;
        if (renderer.systemId >= 0 && static_cast<size_t>(renderer.systemId) < mapping.m_Systems.size())
            system = mapping.m_Systems[static_cast<size_t>(renderer.systemId)].inputSystemHash;
        out.push_back(CycleEntry{instanceID, system});
    }
}

void GIDebugVisualisationState::Select(const CycleEntry& entry, int index)
{
    m_Index = index;
    // An object that is gone is stored as 0 while index and system still move on; CycleSkipSystems
    // counts on this, as it does not look the object up itself.
    m_Object = Object::IDToPointer(entry.instanceID) != nullptr ? entry.instanceID : 0;
    m_System = entry.system;
}

void GIDebugVisualisationState::SetCycleMode(bool on)
{
    if (on != m_CycleMode)
    {
        m_Index = 0;
        m_Object = 0;
        m_System = Hash128();
        ForgetTexture();
    }
    m_CycleMode = on;
    // Also runs when the mode was already on: the timer restarts and the entry at the kept index
    // is selected again.
    if (on)
    {
        m_NextStepTime = GetTimeSinceStartup() + m_Interval;
        CycleSkipInstances(0);
    }
}

void GIDebugVisualisationState::CycleSkipInstances(int n)
{
    std::vector<CycleEntry> list;
    BuildCycleList(list);
    if (list.empty())
        return;
    const int count = static_cast<int>(list.size());
    // The remainder keeps n's sign and is smaller than count, so one correction either way is
    // enough: with 5 entries, index 1 and n = -7 give 1 - 2 = -1, then 4.
    int index = m_Index + n % count;
    if (index >= count)
        index -= count;
    if (index < 0)
        index += count;
    // The list may have shrunk since the last step: index 9 plus 1 with 5 entries gives 10, then
    // 5, and is clamped to 4.
    index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    // If the object is gone, just the index moves, so the old selection stays and the next step
    // goes on from here.
    if (Object::IDToPointer(list[static_cast<size_t>(index)].instanceID) != nullptr)
        Select(list[static_cast<size_t>(index)], index);
    else
        m_Index = index;
}

void GIDebugVisualisationState::CycleSkipSystems(int n)
{
    if (n == 0)
        return;
    std::vector<CycleEntry> list;
    BuildCycleList(list);
    if (list.empty())
        return;
    const int count = static_cast<int>(list.size());
    const int direction = n > 0 ? 1 : -1;
    int steps = std::abs(n);
    const int start = m_Index < 0 || m_Index >= count ? 0 : m_Index;
    // The entry last selected, or the start. Coming back to it means a full lap without another
    // system, which ends the loop when the scene has a single one.
    int lastCurrent = start;
    int index = start;
    while (steps > 0)
    {
        // Adding count keeps the dividend from going negative on a backward step: from 0 of 5, (0
        // - 1 + 5) % 5 = 4.
        index = (index + direction + count) % count;
        if (index == lastCurrent)
            break;
        if (list[static_cast<size_t>(index)].system != m_System)
        {
            Select(list[static_cast<size_t>(index)], index);
            lastCurrent = index;
            --steps;
        }
    }
}

void GIDebugVisualisationState::ForgetTexture()
{
    m_TextureKey = Hash128();
    if (Object* texture = Object::IDToPointer(m_Texture))
        DestroySingleObject(texture);
    m_Texture = 0;
}

Texture2D* GIDebugVisualisationState::GetTexture() const
{
    return ObjectCast<Texture2D>(Object::IDToPointer(m_Texture));
}

Texture2D* GIDebugVisualisationState::RefreshTexture(EnlightenRuntimeManager& runtime)
{
    const Hash128 key = GetGIDebugTextureKey(runtime, m_System, m_TextureKind);
    // The key alone is not enough: the texture may be gone, or the last build may have returned
    // null, and then it is built again.
    if (key == m_TextureKey && GetTexture() != nullptr)
        return GetTexture();
    // Must come before the new ID and key are stored, since it clears both.
    ForgetTexture();
    Texture2D* texture = BuildGIDebugTexture(runtime, m_System, m_TextureKind);
    m_Texture = texture != nullptr ? texture->GetInstanceID() : 0;
    m_TextureKey = key;
    return texture;
}

void GIDebugVisualisationState::Draw(Camera& camera)
{
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    if (runtime == nullptr)
        return;
    if (m_CycleMode && !m_Paused)
    {
        const double now = GetTimeSinceStartup();
        if (now > m_NextStepTime)
        {
            // Counted from now, not from the missed time, so a long stall causes one step and not
            // a burst.
            m_NextStepTime = now + m_Interval;
            CycleSkipInstances(1);
        }
    }
    Object* object = Object::IDToPointer(m_Object);
    if (object == nullptr)
        return;
    Texture2D* texture = RefreshTexture(*runtime);
    // The view's filter mode is set just for this draw; the texture's own is put back afterwards.
    const int filterMode = texture != nullptr ? texture->GetSettings().m_FilterMode : 0;
    if (texture != nullptr)
        texture->SetFilterMode(m_FilterMode);
    AABB bounds;
    if (MeshRenderer* renderer = ObjectCast<MeshRenderer>(object))
        DrawGIDebugBounds(renderer->GetWorldBounds());
    else if (object->GetClassID() == ClassID_Terrain &&
             GetTerrainManagerModuleSlot().Get().GetTerrainBounds(object, bounds))
        DrawGIDebugBounds(bounds);
    if (texture != nullptr)
    {
        const RectInt rect = camera.GetPixelRectRounded();
        DrawGIDebugTexture(*texture, m_TextureKind, object, 1.0f, rect);
        texture->SetFilterMode(filterMode);
    }
}

void DrawGIDebugVisualisation(Camera& camera)
{
    if (s_State != nullptr)
        s_State->Draw(camera);
}

bool HasGIDebugVisualisation()
{
    return s_State != nullptr;
}

GIDebugVisualisationState* GetGIDebugVisualisation()
{
    return s_State;
}

void CreateGIDebugVisualisation()
{
    if (s_State == nullptr)
        s_State = new GIDebugVisualisationState();
}

void DestroyGIDebugVisualisation()
{
    // The state holds only the texture's ID, so deleting it alone would leave the texture alive.
    if (s_State != nullptr)
        s_State->ForgetTexture();
    delete s_State;
    s_State = nullptr;
}
