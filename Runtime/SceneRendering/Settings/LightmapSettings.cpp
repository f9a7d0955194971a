/*
 * Holds a level's lightmaps, light probes and realtime lighting layout, and sets up the shader
 * state for drawing lightmapped objects. Stored references are resolved into a texture ID table on
 * load and whenever the list is set or appended to; drawing reads only that table.
 * SetupObjectLightmaps picks the keywords and textures from a renderer's packed indices, while the
 * probe functions serve renderers without lightmaps. EnlightenSceneMapping links renderers,
 * systems, atlases and terrain chunks by list position, so the order of its lists is part of the
 * data.
 */
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
Object* LightmapSettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LightmapSettings>(label);
}

// A missing reference, or one to an object that is not a texture, becomes black, so it adds no
// light when sampled.
TextureID TextureIDOrBlack(const PPtr<Object>& reference)
{
    Texture* texture = ObjectCast<Texture>(reference.Dereference());
    return texture != nullptr ? texture->GetTextureID() : BuiltinTextures::GetBlackTextureID();
}
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    // The type name is given by hand, so stored type trees say Texture2D whatever the member's own
    // pointer type is.
    transfer.TransferWithTypeString(m_Lightmap, "m_Lightmap", "PPtr<Texture2D>", kNoTransferMetaFlags);
    transfer.TransferWithTypeString(m_IndirectLightmap, "m_IndirectLightmap", "PPtr<Texture2D>", kNoTransferMetaFlags);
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
    // The one-byte switches above can leave the stream unaligned, so it is padded before whatever
    // follows.
    transfer.Align();
    // Older records held a dynamic-environment switch in place of the mode
    // (only the type-tree-guided read knows the stored version).
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        bool dynamicEnvironment = true;
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        // The old switch maps on to mode 0 and off to mode 1. This runs after the mode field was
        // transferred and so replaces its value.
        m_EnvironmentLightingMode = dynamicEnvironment ? 0u : 1u;
    }
}

template<class TransferFunction>
void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    // An index into the mapping's system list; GetRendererInputSystemHash treats a negative or too
    // large value as no system.
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

template<class TransferFunction>
void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    // An index into the mapping's renderer list. The terrain lookups follow it from a system to
    // the renderer that owns the chunks.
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
    // Systems refer to an atlas by its position in the list, through atlasIndex, so the entries
    // must keep their order.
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
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    // The lookup table is not stored. It has to be derived again after a read, or
    // FindRendererInformation would search entries of the former list.
    if (transfer.IsReading())
        BuildRendererLookup();
}

// Builds pairs of instance ID and list position, sorted by ID. The sort is stable and the later
// pass keeps the first of each run, so the earliest entry wins for a duplicate: IDs 40, 12, 40
// leave (12, 1) and (40, 0).
void EnlightenSceneMapping::BuildRendererLookup()
{
    m_RendererLookup.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.push_back(std::make_pair(m_Renderers[i].renderer.GetInstanceID(), static_cast<int>(i)));
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    m_RendererLookup.erase(std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                                       [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                                           return a.first == b.first;
                                       }),
                           m_RendererLookup.end());
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int instanceID) const
{
    // The binary search relies on the ID order that BuildRendererLookup leaves behind. It yields
    // the first entry not below the ID, so equality still has to be checked.
    auto it = std::lower_bound(m_RendererLookup.begin(), m_RendererLookup.end(), instanceID,
                               [](const std::pair<int, int>& e, int id) { return e.first < id; });
    if (it == m_RendererLookup.end() || it->first != instanceID)
        return nullptr;
    // The pointer leads into the renderer list and is valid only until that list changes.
    return &m_Renderers[it->second];
}

// Gives one hash per system in list order, duplicates included, and discards what the output held
// before.
void EnlightenSceneMapping::GetRadiositySystemHashes(std::vector<Hash128>& out) const
{
    out.clear();
    for (const EnlightenSystemInformation& system : m_Systems)
        out.push_back(system.radiositySystemHash);
}

bool EnlightenSceneMapping::HasRadiositySystemHash(const Hash128& hash) const
{
    for (const EnlightenSystemInformation& system : m_Systems)
    {
        if (system.radiositySystemHash == hash)
            return true;
    }
    return false;
}

Hash128 EnlightenSceneMapping::GetRendererInputSystemHash(int instanceID) const
{
    const EnlightenRendererInformation* renderer = FindRendererInformation(instanceID);
    // An unknown renderer and a system index outside the list both give a default hash, so callers
    // cannot tell the two apart.
    if (renderer == nullptr || renderer->systemId < 0 || static_cast<size_t>(renderer->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[static_cast<size_t>(renderer->systemId)].inputSystemHash;
}

// Identifies a terrain through the first system of its chunks: that system's rendererIndex leads
// to a renderer entry, whose instance ID is compared with the argument. Entries with indices out
// of range are skipped, and the outputs are written only on a match.
bool EnlightenSceneMapping::FindTerrainChunks(int instanceID, int& firstSystemId, int& numChunksInX,
                                              int& numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        if (chunks.firstSystemId < 0 || static_cast<size_t>(chunks.firstSystemId) >= m_Systems.size())
            continue;
        const uint32_t first = m_Systems[static_cast<size_t>(chunks.firstSystemId)].rendererIndex;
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

namespace
{
// The index within the chunks of the one whose system is `inputSystemHash`,
// -1 for none or an entry without chunks.
int64_t FindChunkOfSystem(const std::vector<EnlightenSystemInformation>& systems,
                          const EnlightenTerrainChunksInformation& chunks, const Hash128& inputSystemHash)
{
    if (chunks.firstSystemId < 0 || static_cast<size_t>(chunks.firstSystemId) >= systems.size() ||
        chunks.numChunksInX <= 0 || chunks.numChunksInY <= 0)
        return -1;
    // One factor is widened to 64 bits before the multiplication, so large stored counts cannot
    // overflow. The loop also ends with the system list, in case an entry claims more chunks than
    // there are systems.
    const int64_t count = static_cast<int64_t>(chunks.numChunksInX) * chunks.numChunksInY;
    for (int64_t j = 0; j < count && chunks.firstSystemId + j < static_cast<int64_t>(systems.size()); ++j)
    {
        if (systems[static_cast<size_t>(chunks.firstSystemId + j)].inputSystemHash == inputSystemHash)
            return j;
    }
    return -1;
}
}

bool EnlightenSceneMapping::GetTerrainChunkLightmapST(int instanceID, const Hash128& inputSystemHash,
                                                      float* scaleOffset4) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // A result of zero or more also proves that firstSystemId lies inside the system list,
        // which is why it is used as an index below without another check.
        const int64_t j = FindChunkOfSystem(m_Systems, chunks, inputSystemHash);
        if (j < 0)
            continue;
        const uint32_t first = m_Systems[static_cast<size_t>(chunks.firstSystemId)].rendererIndex;
        // The hash alone is not enough here: the chunks must also belong to the renderer asked
        // for, otherwise the search goes on.
        if (first >= m_Renderers.size() || m_Renderers[first].renderer.GetInstanceID() != instanceID)
            continue;
        const float nx = static_cast<float>(chunks.numChunksInX);
        const float ny = static_cast<float>(chunks.numChunksInY);
        scaleOffset4[0] = 1.0f / nx;
        scaleOffset4[1] = 1.0f / ny;
        // Chunks are numbered along X first, then Y. With 4 by 2 chunks, j = 6 is column 2 in row
        // 1, which gives scale (0.25, 0.5) and offset (0.5, 0.5).
        scaleOffset4[2] = static_cast<float>(j % chunks.numChunksInX) / nx;
        scaleOffset4[3] = static_cast<float>(j / chunks.numChunksInX) / ny;
        return true;
    }
    return false;
}

const EnlightenTerrainChunksInformation*
EnlightenSceneMapping::FindTerrainChunksOfSystem(const Hash128& inputSystemHash) const
{
    // Matches by system hash alone, without regard to the renderer, so the first entry that
    // contains the hash is returned.
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        if (FindChunkOfSystem(m_Systems, chunks, inputSystemHash) >= 0)
            return &chunks;
    }
    return nullptr;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    // Null is accepted, so the result of a failed system lookup can be passed straight in.
    if (system == nullptr || system->atlasIndex < 0 || static_cast<size_t>(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[static_cast<size_t>(system->atlasIndex)];
}

// The starting mode and CPU usage are the same values that Reset restores; keep the two in step.
LightmapSettings::LightmapSettings(MemLabelIdentifier label)
    : LevelGameManager(label), m_LightmapsMode(1), m_RuntimeCPUUsage(25)
{
}

LightmapSettings::~LightmapSettings() {}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    // The version tests further down compare against the number stored with older data, so a
    // change of layout needs a new number here.
    transfer.SetVersion(5);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.TransferWithTypeString(m_LightProbes, "m_LightProbes", "PPtr<LightProbes>", kNoTransferMetaFlags);
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    // Older records held modes this player no longer renders, and predate realtime lightmaps.
    if (transfer.IsVersionSmallerOrEqual(3))
        m_LightmapsMode = 1;
    // Version 1 data passes both tests, so its mode is forced to 1 as well. The overrides must
    // follow the transfer of m_GISettings, which would otherwise overwrite them.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        m_GISettings.m_EnableBakedLightmaps = true;
        m_GISettings.m_EnableRealtimeLightmaps = false;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
INSTANTIATE_OBJECT_TRANSFER(LightmapSettings)

void LightmapSettings::Reset()
{
    LevelGameManager::Reset();
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    // Lightmaps, probes and the scene mapping are not touched; only the plain settings return to
    // their defaults.
    m_GISettings = GISettings();
}

void LightmapSettings::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    LevelGameManager::OnCreatedOrLoaded(mode);
    // GetLightmapTextureIDs reads only the resolved table, so a freshly loaded list has no effect
    // until this has run.
    RebuildLightmapTextureIDs();
}

// Replaces the whole list. Each pair holds the instance ID of the lightmap first and of the
// indirect lightmap second.
void LightmapSettings::SetLightmaps(const std::vector<std::pair<int, int> >& lightmaps)
{
    m_Lightmaps.resize(lightmaps.size());
    for (size_t i = 0; i < lightmaps.size(); ++i)
    {
        m_Lightmaps[i].m_Lightmap.SetInstanceID(lightmaps[i].first);
        m_Lightmaps[i].m_IndirectLightmap.SetInstanceID(lightmaps[i].second);
    }
    RebuildLightmapTextureIDs();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps)
{
    const int current = GetLightmapCount();
    int count = static_cast<int>(lightmaps.size());
    if (current + count > kMaxLightmaps)
    {
        // The maximum with zero covers a list that is already at or above the limit: allowed is
        // then 0, and nothing is appended after the error.
        const int allowed = std::max(0, static_cast<int>(kMaxLightmaps) - current);
        char message[320];
        snprintf(message, sizeof(message),
                 "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. "
                 "Objects that use lightmaps past that limit won't get proper lightmaps.",
                 count, static_cast<int>(kMaxLightmaps), allowed);
        ErrorString(message);
        count = allowed;
    }
    if (count <= 0)
        return;
    // Surplus entries are cut from the end, so the kept ones receive consecutive indices starting
    // at the former count.
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + count);
    RebuildLightmapTextureIDs();
}

// Entry i of the table belongs to lightmap i, so each change to m_Lightmaps must be followed by
// this call. Missing textures get a black entry rather than being left out, which would shift the
// indices after them.
void LightmapSettings::RebuildLightmapTextureIDs()
{
    m_LightmapTextureIDs.clear();
    for (const LightmapData& data : m_Lightmaps)
        m_LightmapTextureIDs.push_back(
            std::make_pair(TextureIDOrBlack(data.m_Lightmap), TextureIDOrBlack(data.m_IndirectLightmap)));
}

void LightmapSettings::GetLightmapTextureIDs(int index, TextureID& lightmap, TextureID& indirect) const
{
    // A negative or too large index selects the fallback pair, so the outputs are set in either
    // case.
    const std::pair<TextureID, TextureID>& pair =
        index >= 0 && static_cast<size_t>(index) < m_LightmapTextureIDs.size() ? m_LightmapTextureIDs[index]
                                                                                  : m_FallbackLightmap;
    lightmap = pair.first;
    indirect = pair.second;
}

void LightmapSettings::SetRealtimeLightmaps(const std::vector<TextureID>& triples)
{
    m_RealtimeLightmapTextureIDs = triples;
    // Integer division drops an incomplete triple at the end: 8 IDs are cut to 6. The getter
    // relies on this when it reads three IDs after checking only the first.
    m_RealtimeLightmapTextureIDs.resize(triples.size() / 3 * 3);
}

void LightmapSettings::GetRealtimeLightmapTextureIDs(int index, TextureID out[3]) const
{
    // With 6 IDs, index 1 is inside because 3 < 6, and index 2 is outside because 6 is not. An
    // outside index fills the output with default IDs.
    const bool inside = index >= 0 && static_cast<size_t>(index) * 3 < m_RealtimeLightmapTextureIDs.size();
    for (int i = 0; i < 3; ++i)
        out[i] = inside ? m_RealtimeLightmapTextureIDs[static_cast<size_t>(index) * 3 + i] : TextureID();
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    // Only the instance ID is kept, with 0 for none. GetLightProbes resolves it again on each
    // call, so callers must expect null.
    m_LightProbes.SetInstanceID(probes != nullptr ? probes->GetInstanceID() : 0);
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return ObjectCast<LightProbes>(m_LightProbes.Dereference());
}

bool LightmapSettings::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetCellCount() > 0;
}

bool LightmapSettings::GetInterpolatedLightProbe(const Vector3f& position, int& hint, SphericalHarmonicsL2& out) const
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
        return false;
    // The weights and t are outputs that InterpolateProbe demands and this function discards. The
    // hint goes through by reference, so the caller can keep it for the next query.
    float weights[4];
    float t = 0.0f;
    probes->InterpolateProbe(position, m_GISettings.m_IndirectOutputScale, hint, weights, t, out);
    // True means only that a probes object was found; it does not say whether that object holds
    // any probes.
    return true;
}

bool RendererUsesLightProbes(const BaseRenderer& renderer, bool forwardFlag, bool deferredFlag)
{
    const int usage = renderer.GetLightProbeUsage();
    // Usage 1 depends on the forward flag and usage 2 on the deferred flag; with other values the
    // renderer takes no probes.
    if (!((usage == 1 && forwardFlag) || (usage == 2 && deferredFlag)))
        return false;
    const int baked = renderer.GetLightmapIndex(kLightmapStatic);
    const int realtime = renderer.GetLightmapIndex(kLightmapDynamic);
    // Probes are only for renderers without lightmaps. Both -1 and values from 0xFFFE up mean no
    // lightmap, so 0xFFFD is the last index that rules probes out.
    return (baked == -1 || baked >= 0xFFFE) && (realtime == -1 || realtime >= 0xFFFE);
}

bool GetRendererLightProbeSH(BaseRenderer& renderer, const Vector3f& position, SphericalHarmonicsL2& out)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    // Usage 2 reads one fixed probe by the renderer's own index, without interpolation. The index
    // is checked against the current probes, which may be fewer than when it was assigned.
    if (renderer.GetLightProbeUsage() == 2)
    {
        const LightProbes* probes = settings->GetLightProbes();
        const int index = renderer.GetLightProbeIndex();
        if (probes == nullptr || index < 0 || index >= probes->GetProbeCount())
            return false;
        probes->GetProbeSHForShading(index, settings->GetGISettings().m_IndirectOutputScale, out);
        return true;
    }
    if (renderer.GetLightProbeUsage() != 1)
        return false;
    // An anchor, where one is set, replaces the position passed in. The renderer's last cell index
    // serves as the search hint, so each renderer keeps its own.
    const Transform* anchor = renderer.GetProbeAnchor().Dereference();
    return settings->GetInterpolatedLightProbe(anchor != nullptr ? anchor->GetPosition() : position,
                                               renderer.GetLastLightProbeTetIndex(), out);
}

namespace
{
// Selecting one keyword of a group clears the others; a group's built-in
// keywords have consecutive indexes.
void SelectKeyword(KeywordMask& keywords, int first, int count, int selected)
{
    // Writes each keyword of the group, so exactly one ends up set as long as the selection lies
    // in 0 to count - 1.
    for (int i = 0; i < count; ++i)
        keywords.Set(first + i, i == selected);
}

void BindLightmapTexture(int index, TextureID texture)
{
    // An invalid ID leaves the slot's current texture bound instead of clearing it.
    if (!texture.IsValid())
        return;
    BuiltinTextureEntry& entry = GetGfxDevice().GetBuiltinParamValues().textures[index];
    entry.texture = texture;
    entry.dimension = kTexDim2D;
}
}

void SetupObjectLightmaps(uint32_t lightmapIndices)
{
    // The low 16 bits hold the baked index and the high 16 the realtime one: 0x0002FFFF means no
    // baked lightmap and realtime lightmap 2.
    const uint32_t baked = lightmapIndices & 0xFFFFu;
    const uint32_t realtime = lightmapIndices >> 16;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without settings the mode is 1, the same as the default of a new LightmapSettings.
    const int mode = settings != nullptr ? settings->GetLightmapsMode() : 1;
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    const bool none = baked > 0xFFFDu && realtime == 0xFFFFu;
    // The mode doubles as the offset within the group of three, with 0 as off. A mode outside 0 to
    // 2, or an object with no lightmap at all, selects off.
    SelectKeyword(keywords, kKeywordDirLightmapOff, 3, none || mode < 0 || mode > 2 ? 0 : mode);
    SelectKeyword(keywords, kKeywordLightmapOff, 2, baked > 0xFFFDu ? 0 : 1);
    SelectKeyword(keywords, kKeywordDynamicLightmapOff, 2, realtime == 0xFFFFu ? 0 : 1);
    // The keywords above are set even without settings or a device; only the texture binding
    // depends on both.
    if (baked <= 0xFFFDu && settings != nullptr && IsGfxDevicePresent())
    {
        TextureID lightmap, indirect;
        settings->GetLightmapTextureIDs(static_cast<int>(baked), lightmap, indirect);
        BindLightmapTexture(kShaderTexLightmap, lightmap);
        BindLightmapTexture(kShaderTexLightmapInd, indirect);
    }
    if (realtime != 0xFFFFu && settings != nullptr && IsGfxDevicePresent())
    {
        TextureID textures[3];
        settings->GetRealtimeLightmapTextureIDs(static_cast<int>(realtime), textures);
        BindLightmapTexture(kShaderTexDynamicLightmap, textures[0]);
        // The first texture of the triple is bound in each mode, the second in modes 1 and 2, and
        // the third in mode 2 alone.
        if (mode == 1 || mode == 2)
            BindLightmapTexture(kShaderTexDynamicDirectionality, textures[1]);
        if (mode == 2)
            BindLightmapTexture(kShaderTexDynamicNormal, textures[2]);
        // Linear space keeps the value with exponent 1, while gamma space uses 1 / 2.2, about
        // 0.4545.
        const float exponent = GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 1.0f / 2.2f;
        GetGfxDevice().GetBuiltinParamValues().SetVector(kShaderVecDynamicLightmapHDR,
                                                         Vector4f(5.0f, exponent, 0.0f, 0.0f));
    }
}

void ApplyLightmapST(const BaseRenderer& renderer)
{
    // A device must exist before this is called, since it is fetched here without a presence
    // check.
    GfxDevice& device = GetGfxDevice();
    // The baked scale and offset go through a device call of their own, while the realtime ones
    // are an ordinary built-in vector.
    device.SetLightmapScaleOffset(renderer.GetLightmapST(kLightmapStatic));
    device.GetBuiltinParamValues().SetVector(kShaderVecDynamicLightmapST, renderer.GetLightmapST(kLightmapDynamic));
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return ObjectCast<LightmapSettings>(GetManagerPtrFromContext(kLightmapSettingsIndex));
}

void RegisterClass_LightmapSettings()
{
    // Level managers share this parent class, so whichever of them registers first brings it in,
    // and later ones find it on record.
    if (Object::GetClassRecord(ClassID_LevelGameManager) == nullptr)
        RegisterClassByID(ClassID_LevelGameManager);
    Object::RegisterClass(ClassID_LightmapSettings, ClassID_LevelGameManager, "LightmapSettings",
                          sizeof(LightmapSettings), &LightmapSettingsFactory, false, false);
}
