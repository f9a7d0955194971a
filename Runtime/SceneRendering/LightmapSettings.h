#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Serialization/PPtr.h"
#include "Runtime/Serialization/SerializeMacros.h"

// Stand-ins naming the referenced classes in stored type trees.
class LightmapSettingsProbesTag;
class LightmapSettingsTextureTag;
template<>
struct PPtrTypeString<LightmapSettingsProbesTag>
{
    static const char* Get() { return "PPtr<LightProbes>"; }
};
template<>
struct PPtrTypeString<LightmapSettingsTextureTag>
{
    static const char* Get() { return "PPtr<Texture2D>"; }
};

// Global-illumination scales and switches of a scene.
struct GISettings
{
    float m_BounceScale;
    float m_IndirectOutputScale;
    float m_AlbedoBoost;
    float m_TemporalCoherenceThreshold;
    uint32_t m_EnvironmentLightingMode; // 0 realtime
    bool m_EnableBakedLightmaps;
    bool m_EnableRealtimeLightmaps;

    GISettings() { Reset(); }
    void Reset();
    static const char* GetTypeString() { return "GISettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LightmapData
{
    PPtr<LightmapSettingsTextureTag> m_Lightmap;
    PPtr<LightmapSettingsTextureTag> m_IndirectLightmap;
    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem;
    int32_t systemId = 0;
    Hash128 instanceHash;
    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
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

// Ties renderers and terrains to the systems and atlases of the realtime GI.
struct EnlightenSceneMapping
{
    std::vector<EnlightenRendererInformation> m_Renderers;
    std::vector<EnlightenSystemInformation> m_Systems;
    std::vector<EnlightenSystemAtlasInformation> m_SystemAtlases;
    std::vector<EnlightenTerrainChunksInformation> m_TerrainChunks;

    // Every system's radiositySystemHash, in system order.
    void GetRadiositySystemHashes(std::vector<Hash128>& out) const;
    bool HasRadiositySystemHash(const Hash128& hash) const;
    // The entry of a renderer (by instance ID); null when absent.
    const EnlightenRendererInformation* FindRendererInformation(int instanceID) const;
    // The inputSystemHash of the renderer's system; zero when absent.
    Hash128 GetRendererInputSystemHash(int instanceID) const;
    // The first terrain-chunk entry whose first system's first renderer is
    // the object: its first system and chunk counts.
    bool FindTerrainChunks(int instanceID, int& firstSystemId, int& numChunksInX, int& numChunksInY) const;
    // m_SystemAtlases[system.atlasIndex]; null for no system or a bad index.
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 157, level manager 21: the scene's lightmaps, light probes, GI
// settings and realtime-GI scene mapping.
class LightmapSettings : public LevelGameManager
{
public:
    explicit LightmapSettings(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(LightmapSettings)
    // Mode 1, CPU usage 25 and the GI defaults; the lightmaps stay.
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()

    GISettings& GetGISettings() { return m_GISettings; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    int GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    void SetRuntimeCPUUsage(int usage) { m_RuntimeCPUUsage = usage; }
    int GetLightmapsMode() const { return m_LightmapsMode; }

private:
    PPtr<LightmapSettingsProbesTag> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage;
};

// The scene's lightmap settings (manager 21), or null.
LightmapSettings* GetLightmapSettingsPtr();

void RegisterClass_LightmapSettings();
