#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// One quality level. CheckConsistency keeps the ranges noted beside the fields.
struct QualitySetting
{
    EngineString name;
    int32_t pixelLightCount;      // at least 0
    int32_t shadows;              // 0..2; 0 turns shadows off
    int32_t shadowResolution;     // 0..3
    int32_t shadowProjection;     // 0..1
    int32_t shadowCascades;       // 1, 2 or 4
    float shadowDistance;         // at least 0
    float shadowCascade2Split;
    Vector3f shadowCascade4Split;
    int32_t blendWeights;         // 1, 2 or 4
    int32_t textureQuality;       // 0..10: the master texture limit
    int32_t anisotropicTextures;  // 0..2
    int32_t antiAliasing;         // 0, 2, 4 or 8
    int32_t vSyncCount;           // 0..2
    bool softParticles;
    bool softVegetation;
    bool realtimeReflectionProbes;
    bool billboardsFaceCameraPosition;
    float lodBias;                // above 0, else 0
    int32_t maximumLODLevel;      // 0..7
    int32_t particleRaycastBudget;

    // The "Fastest" values.
    QualitySetting();
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void CheckConsistency();
};

// Class 47, global manager 11: the project's quality levels and the one in
// force, which survives restarts in the preference "OrvixGraphicsQuality".
// The list always holds at least one level once the manager is in use.
class QualitySettings : public GlobalGameManager
{
public:
    explicit QualitySettings(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(QualitySettings)
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_SERIALIZE()

    // The six built-in levels, "Fastest" to "Fantastic".
    static std::vector<QualitySetting> MakeDefaultLevels();

    // Clamps the index into the list, stores it in the preference and applies the level.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    int GetCurrentIndex() const { return m_CurrentQuality; }
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    std::vector<EngineString> GetLevelNames() const;
    int GetLevelCount() const { return static_cast<int>(m_QualitySettings.size()); }
    const QualitySetting& GetCurrent() const;
    const QualitySetting& GetLevel(int index) const { return m_QualitySettings[index]; }
    float GetCurrentShadowDistance() const { return GetCurrent().shadowDistance; }
    void SetLevels(const std::vector<QualitySetting>& levels) { m_QualitySettings = levels; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }
    // What the last ApplySettings pushed, for the systems that take them once they exist.
    int GetAppliedMaximumLODLevel() const { return m_AppliedMaximumLODLevel; }
    // How often the screen was asked to re-apply its resolution.
    int GetResolutionRequestCount() const { return m_ResolutionRequests; }

    // --- Setters on the current level ------------------------------------------------------
    void SetPixelLightCount(int count);
    void SetShadowProjection(int projection);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetShadowCascade2Split(float split);
    void SetShadowCascade4Split(const Vector3f& split);
    void SetSoftVegetation(bool on);
    void SetRealtimeReflectionProbes(bool on);
    void SetBillboardsFaceCameraPosition(bool on);
    void SetAnisotropicTextures(int mode);
    void SetTextureQuality(int limit);
    void SetBlendWeights(int weights);
    void SetLODBias(float bias);
    void SetMaximumLODLevel(int level);
    void SetParticleRaycastBudget(int budget);
    void SetAntiAliasing(int samples);
    void SetVSyncCount(int count);

private:
    QualitySetting& Current();
    // Keeps at least one level and a current index inside the list.
    void EnsureLevel();
    void ApplyCheap();
    void ApplyWithResolution();
    void ReapplyCurrentResolution();

    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
    int m_AppliedMaximumLODLevel;
    int m_ResolutionRequests;
};

// The manager in slot 11, or null.
QualitySettings* GetQualitySettingsPtr();
// The pass options (REQUIREOPTIONS bits) the current quality level allows:
// bit 0 with soft vegetation on. Without quality settings every option.
unsigned GetQualityPassOptionMask();

void RegisterClass_QualitySettings();
