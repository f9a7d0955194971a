#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Texture;
class Flare;
ORVIX_PPTR_TYPE_STRING(Flare)

enum LightType
{
    kLightTypeSpot = 0,
    kLightTypeDirectional = 1,
    kLightTypePoint = 2,
    kLightTypeArea = 3
};

// The first five built-in shader keywords, one per way a light is drawn.
enum LightKeyword
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4
};

// Which "_LightMatrix0" formula the light uses.
enum LightTextureKind
{
    kLightTextureSpot = 0,
    kLightTexturePoint = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureDirectional = 3
};

// "ShadowSettings": how a light casts shadows.
struct ShadowSettings
{
    int32_t m_Type;       // 0 none, 1 hard, 2 soft
    int32_t m_Resolution; // -1: the quality level's value
    float m_Strength;
    float m_Bias;         // kept within 0..10
    float m_NormalBias;   // kept within 0..3

    ShadowSettings();
    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 108: a light of the scene. Everything the render loops need per light
// (final colour, spot constants, keyword, light texture, world-to-light
// matrix) is worked out when the light changes or moves, never per draw.
// While enabled on an active game object it is in the light manager.
class Light : public Behaviour
{
public:
    explicit Light(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(Light)
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    DECLARE_OBJECT_SERIALIZE()

    // --- Settings; each setter re-derives what depends on it ---------------------------------
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity); // kept within 0..8
    float GetRange() const { return m_Range; }
    void SetRange(float range);         // not below 0 (NaN gives 0)
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);     // kept within 1..179
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    int GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }
    void SetCookie(int textureInstanceID);
    int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    void SetFlare(int flareInstanceID);
    int GetShadows() const { return m_Shadows.m_Type; }
    void SetShadows(int type) { m_Shadows.m_Type = type; }
    ShadowSettings& GetShadowSettings() { return m_Shadows; }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped);
    int GetLightmapping() const { return m_Lightmapping; }
    void SetLightmapping(int mode) { m_Lightmapping = mode; }
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool drawHalo);
    // 2 for area lights (baked only), otherwise the lightmapping mode.
    int GetLightmappingForBake() const;

    // --- Derived state ------------------------------------------------------------------------
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLight; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    int GetLightTextureInstanceID() const { return m_LightTexture; }
    int GetLightTextureKind() const { return m_LightTextureKind; }
    int GetLightKeyword() const { return m_LightKeyword; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    bool IsInLightManager() const { return m_ManagerNode.IsLinked(); }

    void Precalculate();
    bool IsValidToRender() const;
    // "_LightMatrix0" from a world-to-light matrix; untouched for kind 3.
    void ComputeLightTextureMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // The fixed-function record for the device; an unknown type is reported
    // and keeps the previous position data.
    void FillFixedFunctionLight(GfxVertexLight& record) const;
    // Hands the light to the device's fixed-function slot `index`.
    void SetupVertexLight(int index, float intensityScale);
    const GfxVertexLight& GetFixedFunctionLight() const { return m_VertexLight; }
    bool HasValidFixedFunctionLight() const { return m_VertexLightValid; }

    void SetupCookieAndKeyword();
    void SetupHalo();
    void SetupFlare();
    void OnTransformChanged();

    BehaviourListNode& GetManagerNode() { return m_ManagerNode; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    bool IsActiveLight() const;
    void ReleaseHalo();
    void ReleaseFlare();
    // The transform's forward axis in world space; +z without a transform.
    Vector3f GetForward() const;
    void RefreshWorldTransform();
    void Changed();

    // Serialized, in this order.
    int32_t m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    PPtr<Flare> m_Flare;
    int32_t m_RenderMode;
    uint32_t m_CullingMask;
    int32_t m_Lightmapping;
    float m_BounceIntensity;

    // Derived; not serialized.
    BehaviourListNode m_ManagerNode;
    Matrix4x4f m_WorldToLight;
    Vector3f m_WorldPosition;
    ColorRGBAf m_FinalColor;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int m_LightTexture; // instance ID, 0 none
    int m_LightTextureKind;
    int m_LightKeyword;
    int m_HaloHandle;   // 0 none
    int m_FlareHandle;  // -1 none
    GfxVertexLight m_VertexLight;
    bool m_VertexLightValid;
};

// The device's fixed-function ambient from the render settings, the lights
// in slots 0, 1, ... (null entries skipped), the remaining slots disabled.
// Each light's colour is scaled by its entry of `intensityScales` (all 1 without them).
void SetupVertexLights(Light* const* lights, int count, const float* intensityScales = nullptr);

void RegisterClass_Light();
void InitializeClass_Light();
