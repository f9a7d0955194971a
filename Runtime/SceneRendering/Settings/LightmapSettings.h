#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class LightProbes;
class Texture2D;

// A baked lightmap and its indirect (directional) companion.
struct LightmapData
{
    PPtr<Object> m_Lightmap;         // "PPtr<Texture2D>"
    PPtr<Object> m_IndirectLightmap; // "PPtr<Texture2D>"

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f; // scales the realtime part of probes
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset() { *this = GISettings(); }
    static const char* GetTypeString() { return "GISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenRendererInformation
{
    PPtr<Object> renderer; // the renderer or terrain
    Vector4f dynamicLightmapSTInSystem;
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0; // first entry in m_Renderers
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Ties renderers and terrains to the realtime GI's systems and atlases.
struct EnlightenSceneMapping
{
    std::vector<EnlightenRendererInformation> m_Renderers;
    std::vector<EnlightenSystemInformation> m_Systems;
    std::vector<EnlightenSystemAtlasInformation> m_SystemAtlases;
    std::vector<EnlightenTerrainChunksInformation> m_TerrainChunks;
    // Run-time: (renderer instance ID, index into m_Renderers), sorted, first entry of an ID kept.
    std::vector<std::pair<int, int> > m_RendererLookup;

    void BuildRendererLookup();
    const EnlightenRendererInformation* FindRendererInformation(int instanceID) const;
    // Every system's radiositySystemHash, in system order.
    void GetRadiositySystemHashes(std::vector<Hash128>& out) const;
    bool HasRadiositySystemHash(const Hash128& hash) const;
    // The inputSystemHash of the renderer's system; zero when absent.
    Hash128 GetRendererInputSystemHash(int instanceID) const;
    // The first terrain-chunk entry whose first system's first renderer is
    // the object: its first system and chunk counts.
    bool FindTerrainChunks(int instanceID, int& firstSystemId, int& numChunksInX, int& numChunksInY) const;
    // The rectangle of the terrain (scale x, y, offset x, y of its [0, 1]
    // square) whose chunk is the system of `inputSystemHash`; false when
    // the terrain has no chunk of that system.
    bool GetTerrainChunkLightmapST(int instanceID, const Hash128& inputSystemHash, float* scaleOffset4) const;
    // The first terrain-chunk entry one of whose chunks is the system of
    // `inputSystemHash` (chunks past m_Systems are none), or null.
    const EnlightenTerrainChunksInformation* FindTerrainChunksOfSystem(const Hash128& inputSystemHash) const;
    // m_SystemAtlases[system.atlasIndex]; null for no system or a bad index.
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum { kMaxLightmaps = 254 };

// Class 157, manager 21: the scene's baked lightmaps (renderers name them by
// index), the lightmaps mode, the scene's light probes and the GI settings.
class LightmapSettings : public LevelGameManager
{
public:
    explicit LightmapSettings(MemLabelIdentifier label);
    ~LightmapSettings() override;

    ORVIX_DECLARE_CLASS_ID(LightmapSettings)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    int GetLightmapCount() const { return static_cast<int>(m_Lightmaps.size()); }
    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Pairs of texture instance IDs (0 for none).
    void SetLightmaps(const std::vector<std::pair<int, int> >& lightmaps);
    // Keeps the total at kMaxLightmaps; what does not fit is dropped with an error.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
    void RebuildLightmapTextureIDs();
    // The device textures of lightmap `index`; the fallback pair past the table.
    void GetLightmapTextureIDs(int index, TextureID& lightmap, TextureID& indirect) const;

    // Run-time: the realtime GI's textures, three a system atlas
    // (irradiance, directional, directionality); renderers name an atlas by
    // their realtime lightmap index.
    void SetRealtimeLightmaps(const std::vector<TextureID>& triples);
    // The triple of atlas `index`; invalid IDs past the table.
    void GetRealtimeLightmapTextureIDs(int index, TextureID out[3]) const;

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    GISettings& GetGISettings() { return m_GISettings; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    int GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    void SetRuntimeCPUUsage(int usage) { m_RuntimeCPUUsage = usage; }

    void SetLightProbes(LightProbes* probes);
    LightProbes* GetLightProbes() const;
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;
    // The scene's probe at a position; false without probes (out untouched).
    bool GetInterpolatedLightProbe(const Vector3f& position, int& hint, SphericalHarmonicsL2& out) const;

private:
    std::vector<std::pair<TextureID, TextureID> > m_LightmapTextureIDs; // run-time, one per lightmap
    std::pair<TextureID, TextureID> m_FallbackLightmap;                 // run-time
    std::vector<TextureID> m_RealtimeLightmapTextureIDs;                 // run-time, three an atlas
    PPtr<Object> m_LightProbes;                                          // "PPtr<LightProbes>"
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage;
};

LightmapSettings* GetLightmapSettingsPtr();

class BaseRenderer;
// Before a draw: the lightmap keywords of the object's indices (static low
// half, realtime high half; 0xFFFE and up / 0xFFFF none) and its lightmaps
// bound as "orvix_Lightmap" and "orvix_LightmapInd", its realtime ones as
// "orvix_DynamicLightmap" (with its RGBM decode values), and by the
// lightmaps mode "orvix_DynamicDirectionality" and "orvix_DynamicNormal".
void SetupObjectLightmaps(uint32_t lightmapIndices);
// The renderer's lightmap scale-offsets to the device.
void ApplyLightmapST(const BaseRenderer& renderer);
// Usage 1 with forwardFlag (or 2 with deferredFlag) on a renderer lightmapped
// neither statically nor dynamically.
bool RendererUsesLightProbes(const BaseRenderer& renderer, bool forwardFlag, bool deferredFlag);
// The scene's probe for the renderer: with usage 1 interpolated at its probe
// anchor, or else at `position`, starting from and updating the renderer's
// cell; with usage 2 the probe it names. False (out untouched) without
// probes, for another usage or a probe that does not exist.
bool GetRendererLightProbeSH(BaseRenderer& renderer, const Vector3f& position, SphericalHarmonicsL2& out);
void RegisterClass_LightmapSettings();
