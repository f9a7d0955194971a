/*
 * Transfers a scene's lightmap settings and answers lookups in its realtime-GI mapping.
 * LightmapSettings::Transfer hands each nested structure to that structure's own Transfer. The
 * mapping's tables refer to each other by position: a renderer's systemId points into m_Systems, a
 * system's rendererIndex into m_Renderers and its atlasIndex into m_SystemAtlases. These indices
 * come from stored data, so the lookups check them before use.
 */
#include "Runtime/SceneRendering/LightmapSettings.h"

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
Object* LightmapSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LightmapSettings>(label);
}
}

// The constructor calls this too, so the settings hold these defaults before any data is read.
void GISettings::Reset()
{
    m_BounceScale = 1.0f;
    m_IndirectOutputScale = 1.0f;
    m_AlbedoBoost = 1.0f;
    m_TemporalCoherenceThreshold = 1.0f;
    m_EnvironmentLightingMode = 0;
    m_EnableBakedLightmaps = true;
    m_EnableRealtimeLightmaps = true;
}

template<class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    // The two bools take two bytes; the padding lets whatever follows start on an aligned
    // position.
    transfer.Align();
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

template<class TransferFunction>
void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

template<class TransferFunction>
void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}

template<class TransferFunction>
void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

template<class TransferFunction>
void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

template<class TransferFunction>
void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    // Elements must keep their order, because the tables index into one another.
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
}

void EnlightenSceneMapping::GetRadiositySystemHashes(std::vector<Hash128>& out) const
{
    // Earlier contents are dropped. Equal hashes are kept, so out[i] belongs to m_Systems[i].
    out.clear();
    for (const EnlightenSystemInformation& system : m_Systems)
        out.push_back(system.radiositySystemHash);
}

// A linear search; without systems the answer is false.
bool EnlightenSceneMapping::HasRadiositySystemHash(const Hash128& hash) const
{
    for (const EnlightenSystemInformation& system : m_Systems)
    {
        if (system.radiositySystemHash == hash)
            return true;
    }
    return false;
}

// The first match wins if an ID occurs twice. The result points into m_Renderers and becomes
// invalid when that vector reallocates.
const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int instanceID) const
{
    for (const EnlightenRendererInformation& renderer : m_Renderers)
    {
        if (renderer.renderer.GetInstanceID() == instanceID)
            return &renderer;
    }
    return nullptr;
}

Hash128 EnlightenSceneMapping::GetRendererInputSystemHash(int instanceID) const
{
    const EnlightenRendererInformation* renderer = FindRendererInformation(instanceID);
    // An unknown renderer, a negative systemId and one past the table all give the zero hash: with
    // two systems, systemId 2 is already out of range. A caller cannot tell these cases apart.
    if (renderer == nullptr || renderer->systemId < 0 || static_cast<size_t>(renderer->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[static_cast<size_t>(renderer->systemId)].inputSystemHash;
}

// Terrain entries hold no object reference, so the match goes through two tables: an entry with
// firstSystemId 3 leads to m_Systems[3], and if its rendererIndex is 7, m_Renderers[7] must be the
// object. The outputs are written only when true is returned.
bool EnlightenSceneMapping::FindTerrainChunks(int instanceID, int& firstSystemId, int& numChunksInX,
                                              int& numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // An entry with a bad index is passed over, and the search goes on with the next one.
        if (chunks.firstSystemId < 0 || static_cast<size_t>(chunks.firstSystemId) >= m_Systems.size())
            continue;
        const uint32_t first = m_Systems[static_cast<size_t>(chunks.firstSystemId)].rendererIndex;
        // rendererIndex is unsigned, so the upper bound is the only test it needs.
        if (first < m_Renderers.size() && m_Renderers[first].renderer.GetInstanceID() == instanceID)
        {
            firstSystemId = chunks.firstSystemId;
            numChunksInX = chunks.numChunksInX;
            numChunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    // A negative atlasIndex, such as -1, gives null just as one past the end does.
    if (system == nullptr || system->atlasIndex < 0 || static_cast<size_t>(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    // The pointer refers to the vector's own element, so it must not be kept across changes to
    // m_SystemAtlases.
    return &m_SystemAtlases[static_cast<size_t>(system->atlasIndex)];
}

// m_GISettings is missing from the list because its own constructor fills in its defaults.
LightmapSettings::LightmapSettings(MemLabelIdentifier label)
    : LevelGameManager(label), m_LightmapsMode(1), m_RuntimeCPUUsage(25)
{
}

void LightmapSettings::Reset()
{
    LevelGameManager::Reset();
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    // The light probes and the scene mapping are left alone, like the lightmaps.
    m_GISettings.Reset();
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first. The order below differs from the order of the members in
    // the class, and it is this one that decides the stored layout.
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
INSTANTIATE_OBJECT_TRANSFER(LightmapSettings)

LightmapSettings* GetLightmapSettingsPtr()
{
    // Looked up by manager index on each call; no pointer is cached here, so callers must test for
    // null each time.
    return ObjectCast<LightmapSettings>(GetManagerPtrFromContext(kLightmapSettingsIndex));
}

void RegisterClass_LightmapSettings()
{
    // Registers the base class first if nothing has done so yet, since the new record names it as
    // its parent.
    if (Object::GetClassRecord(ClassID_LevelGameManager) == nullptr)
        RegisterClassByID(ClassID_LevelGameManager);
    Object::RegisterClass(ClassID_LightmapSettings, ClassID_LevelGameManager, "LightmapSettings", sizeof(LightmapSettings),
                          &LightmapSettingsFactory, false, false);
}
