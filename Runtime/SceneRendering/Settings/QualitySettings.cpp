/*
 * Keeps a list of quality levels plus the index of the one in force, and pushes that level's
 * values out to texture filtering, the LOD groups and the screen. Loading reads the list and the
 * index, repairs an empty list or a bad index, lets the player's stored preference override the
 * index and then applies the level. Later changes come in by switching the index or by setters
 * that edit the current level in place. Access to the current level goes through one repair step,
 * so it finds at least one level and an index within the list. Anti-aliasing and vSync take effect
 * through a new resolution request, which is why they follow a separate path from the cheaper
 * values.
 */
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
// Read on load and written on every level switch. Both sides must use the same key, and changing
// it would orphan the choices players have already stored.
const char kQualityPreference[] = "OrvixGraphicsQuality";
// The built-in level an empty list falls back to.
const int kGoodLevelIndex = 3;
const uint32_t kLevelFieldFlag = 0x800;

Object* QualitySettingsFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<QualitySettings>(label);
}

// The upper bound is applied last, so it wins if low is ever greater than high.
int Clamp(int value, int low, int high)
{
    return std::min(high, std::max(low, value));
}

// 1, 2 or 4: below 1 gives 1, above 4 gives 4, 3 gives 2.
int ClampToOneTwoFour(int value)
{
    value = Clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to 0, 2, 4 or 8 samples: 1 gives 0, 6 gives 4 and 16 gives 8. Negative counts give
// 0.
int ClampAntiAliasing(int samples)
{
    if (samples < 2)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}

// The argument order matters for NaN: std::max(0.0f, NaN) keeps its first argument, so NaN becomes
// 0.
float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

// The table below fills this by position, so a field added or moved here needs the same change in
// each row. Values without a column, such as the shadow projection, the cascade splits and the
// maximum LOD level, come from the QualitySetting constructor.
struct LevelRow
{
    const char* name;
    int pixelLights, shadows, shadowResolution, cascades;
    float shadowDistance;
    int blendWeights, textureQuality, aniso, antiAliasing, vSync;
    bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
    float lodBias;
    int particleBudget;
};

// Order and names both carry meaning. kGoodLevelIndex picks a row by position, Reset selects the
// last one, and the names double as the field names under which older data stored its levels.
const LevelRow kDefaultLevels[] = {
    {"Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
    {"Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
    {"Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, false, false, 0.7f, 64},
    {"Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
    {"Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
    {"Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
};
const int kDefaultLevelCount = sizeof(kDefaultLevels) / sizeof(kDefaultLevels[0]);

QualitySetting MakeLevel(const LevelRow& row)
{
    QualitySetting level;
    level.name = row.name;
    level.pixelLightCount = row.pixelLights;
    level.shadows = row.shadows;
    level.shadowResolution = row.shadowResolution;
    level.shadowCascades = row.cascades;
    level.shadowDistance = row.shadowDistance;
    level.blendWeights = row.blendWeights;
    level.textureQuality = row.textureQuality;
    level.anisotropicTextures = row.aniso;
    level.antiAliasing = row.antiAliasing;
    level.vSyncCount = row.vSync;
    level.softParticles = row.softParticles;
    level.softVegetation = row.softVegetation;
    level.realtimeReflectionProbes = row.realtimeReflectionProbes;
    level.billboardsFaceCameraPosition = row.billboardsFaceCameraPosition;
    level.lodBias = row.lodBias;
    level.particleRaycastBudget = row.particleBudget;
    return level;
}
}

// The starting values equal the "Fastest" row. The four-cascade split points 1/15, 3/15 and 7/15
// give ranges of 1, 2, 4 and 8 fifteenths, each twice the one before; the two-cascade split
// likewise gives 1/3 and 2/3.
QualitySetting::QualitySetting()
    : name("Fastest")
    , pixelLightCount(0)
    , shadows(0)
    , shadowResolution(0)
    , shadowProjection(1)
    , shadowCascades(1)
    , shadowDistance(15.0f)
    , shadowCascade2Split(1.0f / 3.0f)
    , shadowCascade4Split(1.0f / 15.0f, 0.2f, 7.0f / 15.0f)
    , blendWeights(1)
    , textureQuality(1)
    , anisotropicTextures(0)
    , antiAliasing(0)
    , vSyncCount(0)
    , softParticles(false)
    , softVegetation(false)
    , realtimeReflectionProbes(false)
    , billboardsFaceCameraPosition(false)
    , lodBias(0.3f)
    , maximumLODLevel(0)
    , particleRaycastBudget(4)
{
}

// The order of the calls is the stored layout for transfers that do not match fields by name, so
// fields may not be reordered without a new version.
template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kLevelFieldFlag);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kLevelFieldFlag);
    transfer.Transfer(shadows, "shadows", kLevelFieldFlag);
    transfer.Transfer(shadowResolution, "shadowResolution", kLevelFieldFlag);
    transfer.Transfer(shadowProjection, "shadowProjection", kLevelFieldFlag);
    transfer.Transfer(shadowCascades, "shadowCascades", kLevelFieldFlag);
    transfer.Transfer(shadowDistance, "shadowDistance", kLevelFieldFlag);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", kLevelFieldFlag);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kLevelFieldFlag);
    transfer.Transfer(blendWeights, "blendWeights", kLevelFieldFlag);
    transfer.Transfer(textureQuality, "textureQuality", kLevelFieldFlag);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kLevelFieldFlag);
    transfer.Transfer(antiAliasing, "antiAliasing", kLevelFieldFlag);
    transfer.Transfer(softParticles, "softParticles", kLevelFieldFlag);
    transfer.Transfer(softVegetation, "softVegetation", kLevelFieldFlag | 0x1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", kLevelFieldFlag);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", kLevelFieldFlag);
    // Closes the run of bools so that the integer or float after it starts on an aligned position.
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Only the type-tree-guided read sees older data; an absent field
        // leaves the count as it was.
        if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        {
            // Version 1 held a plain on/off switch: true becomes a count of 1, false a count of 0.
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (transfer.DidReadLastProperty())
                vSyncCount = syncToVBL ? 1 : 0;
        }
    }
    else
        transfer.Transfer(vSyncCount, "vSyncCount", kLevelFieldFlag);
    transfer.Transfer(lodBias, "lodBias", kLevelFieldFlag);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kLevelFieldFlag);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kLevelFieldFlag);
    transfer.Align();
}

// Brings loaded or freshly set values into range, field by field. The cascade splits, the bools
// and the particle budget pass through unchanged.
void QualitySetting::CheckConsistency()
{
    pixelLightCount = std::max(0, pixelLightCount);
    shadows = Clamp(shadows, 0, 2);
    shadowResolution = Clamp(shadowResolution, 0, 3);
    shadowProjection = Clamp(shadowProjection, 0, 1);
    shadowCascades = ClampToOneTwoFour(shadowCascades);
    // A NaN distance also ends as 0, because std::max keeps its first argument when the comparison
    // fails.
    shadowDistance = std::max(0.0f, shadowDistance);
    blendWeights = ClampToOneTwoFour(blendWeights);
    textureQuality = Clamp(textureQuality, 0, 10);
    anisotropicTextures = Clamp(anisotropicTextures, 0, 2);
    antiAliasing = ClampAntiAliasing(antiAliasing);
    vSyncCount = Clamp(vSyncCount, 0, 2);
    // The negated test also sends NaN to 0.
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = Clamp(maximumLODLevel, 0, 7);
}

// The level list starts empty; Reset, a load or the first access to the current level fills it.
QualitySettings::QualitySettings(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_StrippedMaximumLODLevel(0)
    , m_CurrentQuality(0)
    , m_AppliedMaximumLODLevel(0)
    , m_ResolutionRequests(0)
{
}

std::vector<QualitySetting> QualitySettings::MakeDefaultLevels()
{
    std::vector<QualitySetting> levels;
    for (const LevelRow& row : kDefaultLevels)
        levels.push_back(MakeLevel(row));
    return levels;
}

// Selects the last built-in level, index 5 or "Fantastic".
void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    m_QualitySettings = MakeDefaultLevels();
    m_CurrentQuality = kDefaultLevelCount - 1;
}

// Establishes what the level operations rely on: a non-empty list and an index inside it. With six
// levels, index 9 becomes 5 and -1 becomes 0.
void QualitySettings::EnsureLevel()
{
    // Must come before the clamp, since an empty list would make the upper bound -1.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeLevel(kDefaultLevels[kGoodLevelIndex]));
    m_CurrentQuality = m_CurrentQuality < 0 ? 0 : std::min(m_CurrentQuality, GetLevelCount() - 1);
}

void QualitySettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    EnsureLevel();
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
}

void QualitySettings::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    GlobalGameManager::OnCreatedOrLoaded(mode);
    // An empty list can arrive here when the loader skipped the consistency
    // pass; every level operation needs one level.
    EnsureLevel();
    // The serialized index is passed as the default, so it stays in force when the player has no
    // stored choice.
    const int stored = GetPlatformShellServices().PlayerPrefsGetInt(kQualityPreference, m_CurrentQuality);
    // The stored value may come from a longer list: with three levels, a stored 5 becomes 2.
    m_CurrentQuality = stored < 0 ? 0 : std::min(stored, GetLevelCount() - 1);
    // A previous index of -1 means there is no level to compare with, so no resolution request is
    // made during loading.
    ApplySettings(-1, false);
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kLevelFieldFlag);
    if (transfer.IsVersionSmallerOrEqual(3))
    {
        // Older data kept the six levels as fields named after them, each
        // read over its built-in level; before version 3 no level had a
        // projection choice.
        if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
        {
            // The constructor's projection is 1, so data from before the choice existed gets 0 set
            // ahead of the read.
            const bool withoutProjection = transfer.IsVersionSmallerOrEqual(2);
            std::vector<QualitySetting> levels = MakeDefaultLevels();
            for (int i = 0; i < kDefaultLevelCount; ++i)
            {
                if (withoutProjection)
                    levels[i].shadowProjection = 0;
                transfer.Transfer(levels[i], kDefaultLevels[i].name);
            }
            m_QualitySettings = levels;
        }
    }
    else
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kLevelFieldFlag);
    // Older data kept a default level per platform; this player is the mobile one.
    if (transfer.IsVersionSmallerOrEqual(4))
    {
        // All four are read, but only the mobile value is kept; the others are discarded.
        int32_t standalone = 3, webPlayer = 3, mobile = 2, editor = 0;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        // Replaces the index read at the top. It is not range-checked here; EnsureLevel does that
        // later.
        m_CurrentQuality = mobile;
        // Puts the built-in names back by position, but only when the list has exactly six
        // entries, since a list of another length need not line up with the table.
        if (GetLevelCount() == kDefaultLevelCount)
            for (int i = 0; i < kDefaultLevelCount; ++i)
                m_QualitySettings[i].name = kDefaultLevels[i].name;
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)
INSTANTIATE_OBJECT_TRANSFER(QualitySettings)

const QualitySetting& QualitySettings::GetCurrent() const
{
    // The cast is needed because fetching the current level may add a level or move the index, so
    // even this const call can modify the object.
    return const_cast<QualitySettings*>(this)->Current();
}

// The reference points into the level vector and is invalid once the list is replaced or grows.
QualitySetting& QualitySettings::Current()
{
    EnsureLevel();
    return m_QualitySettings[m_CurrentQuality];
}

// Does not run the repair step, so an empty list gives no names.
std::vector<EngineString> QualitySettings::GetLevelNames() const
{
    std::vector<EngineString> names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    EnsureLevel();
    const int newIndex = index < 0 ? 0 : std::min(index, GetLevelCount() - 1);
    // Saved before the index changes, because ApplySettings needs the old level to tell whether
    // the screen must be requested again.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = newIndex;
    // The level applies even when it cannot be kept for the next run; the store reports that.
    (void)GetPlatformShellServices().PlayerPrefsSetInt(kQualityPreference, newIndex);
    ApplySettings(previous, applyExpensiveChanges);
}

// Pushes the cheap values unconditionally, then asks for the resolution again only if the caller
// allows it, the previous index is valid and anti-aliasing or vSync differs between the two
// levels. Selecting the current level again therefore never triggers a request.
void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    const QualitySetting& level = Current();
    SetAnisotropicFilteringMode(level.anisotropicTextures, false);
    SetMasterTextureLimit(level.textureQuality, true);
    // The larger of the two wins: a level asking for 0 with a stripped value of 2 applies 2.
    m_AppliedMaximumLODLevel = std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel);
    // The LOD manager may be absent; the computed maximum is still kept in
    // m_AppliedMaximumLODLevel.
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
    {
        lods->SetLODBias(level.lodBias);
        lods->SetMaximumLODLevel(m_AppliedMaximumLODLevel);
    }
    if (!applyExpensiveChanges || previousIndex < 0 || previousIndex >= GetLevelCount())
        return;
    const QualitySetting& previous = m_QualitySettings[previousIndex];
    if (previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount)
        ReapplyCurrentResolution();
}

// Requests the size and mode already wanted, so that the screen picks up new anti-aliasing or
// vSync values. A pending request takes precedence over the present state, which keeps an earlier
// resolution change from being lost.
void QualitySettings::ReapplyCurrentResolution()
{
    ++m_ResolutionRequests;
    ScreenServices& screen = GetScreenServices();
    int width = -1, height = -1;
    screen.GetRequestedResolution(width, height);
    // Width and height fall back separately to the present screen size when no positive value was
    // requested.
    if (width <= 0)
        width = screen.GetWidth();
    if (height <= 0)
        height = screen.GetHeight();
    const int requestedFullScreen = screen.GetRequestedFullscreen();
    // A negative value means no mode was requested and the present one stays; otherwise 1 is full
    // screen and anything else is windowed.
    const bool fullScreen = requestedFullScreen >= 0 ? requestedFullScreen == 1 : screen.IsFullscreen();
    screen.RequestResolution(width, height, fullScreen, screen.GetRefreshRate());
}

// The range check comes first, so that only clamped values reach the texture and LOD code.
void QualitySettings::ApplyCheap()
{
    CheckConsistency();
    ApplySettings(-1, false);
}

// Skips ApplySettings, because neither anti-aliasing nor vSync is among the values it pushes
// directly.
void QualitySettings::ApplyWithResolution()
{
    CheckConsistency();
    ReapplyCurrentResolution();
}

void QualitySettings::SetPixelLightCount(int count)
{
    Current().pixelLightCount = count;
}

// Like the other setters up to the macro, this only stores the value and applies nothing.
void QualitySettings::SetShadowProjection(int projection)
{
    Current().shadowProjection = Clamp(projection, 0, 1);
}

void QualitySettings::SetShadowCascades(int cascades)
{
    Current().shadowCascades = ClampToOneTwoFour(cascades);
}

void QualitySettings::SetShadowDistance(float distance)
{
    Current().shadowDistance = std::max(0.0f, distance);
}

void QualitySettings::SetShadowCascade2Split(float split)
{
    Current().shadowCascade2Split = Clamp01(split);
}

void QualitySettings::SetShadowCascade4Split(const Vector3f& split)
{
    Current().shadowCascade4Split = Vector3f(Clamp01(split.x), Clamp01(split.y), Clamp01(split.z));
}

void QualitySettings::SetSoftVegetation(bool on)
{
    Current().softVegetation = on;
}

void QualitySettings::SetRealtimeReflectionProbes(bool on)
{
    Current().realtimeReflectionProbes = on;
}

void QualitySettings::SetBillboardsFaceCameraPosition(bool on)
{
    Current().billboardsFaceCameraPosition = on;
}

// The setters below act only on a changed value, then check and apply.
#define ORVIX_QUALITY_SETTER(Function, Type, field, apply) \
    void QualitySettings::Function(Type value)            \
    {                                                      \
        QualitySetting& level = Current();                 \
        if (level.field == value)                          \
            return;                                        \
        level.field = value;                               \
        apply();                                           \
    }

// The comparison uses the raw argument, before clamping. With anti-aliasing at 2, passing 3 counts
// as a change: it is stored, clamped back to 2, and the resolution is still requested.
ORVIX_QUALITY_SETTER(SetAnisotropicTextures, int, anisotropicTextures, ApplyCheap)
ORVIX_QUALITY_SETTER(SetTextureQuality, int, textureQuality, ApplyCheap)
ORVIX_QUALITY_SETTER(SetBlendWeights, int, blendWeights, ApplyCheap)
ORVIX_QUALITY_SETTER(SetLODBias, float, lodBias, ApplyCheap)
ORVIX_QUALITY_SETTER(SetMaximumLODLevel, int, maximumLODLevel, ApplyCheap)
ORVIX_QUALITY_SETTER(SetParticleRaycastBudget, int, particleRaycastBudget, ApplyCheap)
ORVIX_QUALITY_SETTER(SetAntiAliasing, int, antiAliasing, ApplyWithResolution)
ORVIX_QUALITY_SETTER(SetVSyncCount, int, vSyncCount, ApplyWithResolution)
#undef ORVIX_QUALITY_SETTER

QualitySettings* GetQualitySettingsPtr()
{
    return ObjectCast<QualitySettings>(GetManagerPtrFromContext(kQualitySettingsIndex));
}

// Without a quality manager every option bit is set, so nothing is masked out. With one, only the
// soft vegetation bit can be set, following the current level.
unsigned GetQualityPassOptionMask()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
        return ~0u;
    return quality->GetCurrent().softVegetation ? static_cast<unsigned>(Glintor::kPassOptionSoftVegetation) : 0u;
}

// The base class must have its record before the derived class names it as parent; the check keeps
// it from being registered twice.
void RegisterClass_QualitySettings()
{
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_QualitySettings, ClassID_GlobalGameManager, "QualitySettings",
                          sizeof(QualitySettings), &QualitySettingsFactory, false, false);
}
