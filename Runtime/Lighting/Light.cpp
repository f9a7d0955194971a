/*
 * Turns a light's serialized settings and its transform into values the render loops can read
 * directly, and keeps its halo, flare and fixed-function record in step. Most setters end in
 * Changed or Precalculate, which rebuild the derived values and then refresh halo and flare.
 * Position and matrix come from RefreshWorldTransform, which has to run before halo and flare are
 * placed. The fixed-function record is filled lazily: changes only clear m_VertexLightValid, and
 * the next SetupVertexLight fills it again. Entering the light manager sets up the halo and flare,
 * and leaving it gives their handles back.
 */
#include "Runtime/Lighting/Light.h"

#include <cmath>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"

namespace
{
const float kDegreesToRadians = 3.14159265358979f / 180.0f;

Object* LightFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Light>(label);
}

void OnLightTransformChanged(Object* receiver, int /*messageID*/, MessageData& /*data*/)
{
    if (Light* light = ObjectCast<Light>(receiver))
        light->OnTransformChanged();
}

// Cookies and flares are asset references of subsystems that may not be
// built: resolved as plain objects.
Object* ResolveReference(int instanceID)
{
    return DereferenceInstanceIDAs<Object>(instanceID, kDereferenceMainThread);
}

// Both comparisons are false for NaN, so NaN comes back unchanged.
float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

void SetFloat4(float* out, float x, float y, float z, float w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}
}

ShadowSettings::ShadowSettings()
    : m_Type(0), m_Resolution(-1), m_Strength(1.0f), m_Bias(0.05f), m_NormalBias(0.4f)
{
}

// The two spot constants belong to the default angle: half of 30 degrees is 15, cot 15 is
// 3.7320507 and 1 / cos 15 is 1.0352762. Each handle starts at its own "none" value, so releasing
// a light that was never set up deletes nothing.
Light::Light(MemLabelIdentifier label)
    : Behaviour(label)
    , m_Type(kLightTypePoint)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_Intensity(1.0f)
    , m_Range(10.0f)
    , m_SpotAngle(30.0f)
    , m_CookieSize(10.0f)
    , m_DrawHalo(false)
    , m_ActuallyLightmapped(false)
    , m_RenderMode(0)
    , m_CullingMask(0xFFFFFFFFu)
    , m_Lightmapping(4)
    , m_BounceIntensity(1.0f)
    , m_ManagerNode(this)
    , m_WorldPosition(0.0f, 0.0f, 0.0f)
    , m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f)
    , m_CotanHalfSpotAngle(3.7320507f)
    , m_InvCosHalfSpotAngle(1.0352762f)
    , m_LightTexture(0)
    , m_LightTextureKind(kLightTexturePoint)
    , m_LightKeyword(kLightKeywordDirectional)
    , m_HaloHandle(0)
    , m_FlareHandle(-1)
    , m_VertexLight()
    , m_VertexLightValid(false)
{
}

// The spot constants are put back together with the angle they derive from. The final colour,
// keyword and handles are not touched here; they follow at the next Precalculate.
void Light::Reset()
{
    Behaviour::Reset();
    m_Type = kLightTypePoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_DrawHalo = false;
    m_ActuallyLightmapped = false;
    m_RenderMode = 0;
    m_CullingMask = 0xFFFFFFFFu;
    m_Lightmapping = 4;
    m_BounceIntensity = 1.0f;
    m_CotanHalfSpotAngle = 3.7320507f;
    m_InvCosHalfSpotAngle = 1.0352762f;
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (Object* cookie = ResolveReference(m_Cookie.GetInstanceID()))
    {
        const bool isCubemap = cookie->GetClassID() == ClassID_Cubemap;
        int width = 0, height = 0;
        // A point light keeps only a cubemap, the other types only a texture that is not one. The
        // size test is reached only when the kind fits, and a size that cannot be read leaves the
        // cookie alone. A 256 x 128 texture is thus refused by a spot light but kept by a
        // directional one.
        if (m_Type == kLightTypePoint ? !isCubemap : isCubemap)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightTypeSpot && GetTextureServices().GetTextureSize(*cookie, width, height) && width != height)
        {
            ErrorStringWithContext("Spotlight cookies must be square (width and height must be equal)", GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    // Clamped to the nearest end of the enum: -1 becomes a spot light, 7 an area light.
    if (m_Type < kLightTypeSpot)
        m_Type = kLightTypeSpot;
    else if (m_Type > kLightTypeArea)
        m_Type = kLightTypeArea;
    // The accepted modes are separate values, not a range: 0 and 3 also become 4.
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    // Written as a negation so that NaN, for which every comparison is false, ends up as 0 too.
    if (!(m_Range >= 0.0f))
        m_Range = 0.0f;
    // Keeps the half angle within 0.5 to 89.5 degrees, where neither the sine nor the cosine that
    // Precalculate divides by is zero.
    m_SpotAngle = Clamp(m_SpotAngle, 1.0f, 179.0f);
    if (m_CookieSize < 0.0f)
        m_CookieSize = 0.0f;
    m_Shadows.m_Bias = Clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = Clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
}

void Light::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // An inactive light can skip this, because AddToManager reads the pose when the light is
    // activated. Where it does run, it must precede Precalculate, which places the halo and flare
    // at m_WorldPosition.
    if ((mode & 1) == 0 && IsActiveLight())
        RefreshWorldTransform();
    m_VertexLightValid = false;
    Precalculate();
}

// Asks the component and its game object, not the manager's list. SetupHalo and SetupFlare call
// GetGameObject only after this has returned true, so a game object is known to exist there.
bool Light::IsActiveLight() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return GetEnabled() && go != nullptr && go->IsActiveInHierarchy();
}

void Light::RefreshWorldTransform()
{
    Vector3f position;
    Quaternionf rotation;
    // Without a pose the previous position and matrix stay in force.
    if (!GetComponentWorldPose(*this, position, rotation))
        return;
    m_WorldPosition = position;
    // Built from position and rotation only. The transform's scale stays out, so distances in
    // light space are world units and can be divided by the range or cookie size.
    m_WorldToLight.SetTRInverse(position, rotation);
}

// Common tail of the setters that may alter the fixed-function record. Halo and flare are brought
// up to date at once, the record only when it is next needed.
void Light::Changed()
{
    m_VertexLightValid = false;
    Precalculate();
}

// --- Setters ---------------------------------------------------------------------------------

void Light::SetType(int type)
{
    m_Type = type;
    Changed();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    Changed();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = Clamp(intensity, 0.0f, 8.0f);
    Changed();
}

void Light::SetRange(float range)
{
    m_Range = range > 0.0f ? range : 0.0f;
    Changed();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    // Must come before Changed: an angle of 0 is raised to 1 here, and only then are the cotangent
    // and inverse cosine taken.
    CheckConsistency();
    Changed();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    CheckConsistency();
    Changed();
}

void Light::SetCookie(int textureInstanceID)
{
    if (m_Cookie.GetInstanceID() == textureInstanceID)
        return;
    m_Cookie.SetInstanceID(textureInstanceID);
    // May clear the cookie that was just assigned, so the keyword and light texture are derived
    // afterwards from what is left. The fixed-function record holds no cookie and stays valid.
    CheckConsistency();
    Precalculate();
}

void Light::SetFlare(int flareInstanceID)
{
    if (m_Flare.GetInstanceID() == flareInstanceID)
        return;
    m_Flare.SetInstanceID(flareInstanceID);
    // An inactive light just stores the reference; AddToManager creates the flare later.
    if (IsActiveLight())
        SetupFlare();
}

void Light::SetRenderMode(int mode)
{
    m_RenderMode = mode;
    m_VertexLightValid = false;
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    if (m_ActuallyLightmapped == lightmapped)
        return;
    m_ActuallyLightmapped = lightmapped;
    m_VertexLightValid = false;
}

void Light::SetDrawHalo(bool drawHalo)
{
    m_DrawHalo = drawHalo;
    SetupHalo();
}

int Light::GetLightmappingForBake() const
{
    return m_Type == kLightTypeArea ? 2 : m_Lightmapping;
}

// --- Derived state -----------------------------------------------------------------------------

void Light::Precalculate()
{
    // Intensity goes in before the colour space conversion, so the product is converted. A channel
    // of 0.5 at intensity 2 becomes 1 and stays 1 in linear space; converting 0.5 first and then
    // doubling would give less.
    m_FinalColor = m_Color * m_Intensity;
    if (GetActiveColorSpace() == kLinearColorSpace)
        m_FinalColor = GammaToLinearSpace(m_FinalColor);
    // A 60 degree spot has a half angle of 30 degrees, giving a cotangent of 1.732 and an inverse
    // cosine of 1.155.
    const float half = m_SpotAngle * 0.5f * kDegreesToRadians;
    m_CotanHalfSpotAngle = std::cos(half) / std::sin(half);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(half);
    SetupCookieAndKeyword();
    SetupHalo();
    SetupFlare();
}

void Light::SetupCookieAndKeyword()
{
    Object* cookie = ResolveReference(m_Cookie.GetInstanceID());
    switch (m_Type)
    {
    case kLightTypePoint:
        m_LightKeyword = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
        m_LightTextureKind = kLightTexturePoint;
        // The keyword is already chosen at this point, so the attenuation texture fills the
        // texture slot without the light being taken for one with a cookie.
        if (cookie == nullptr)
            cookie = GetTextureServices().GetAttenuationTexture();
        break;
    case kLightTypeDirectional:
        m_LightKeyword = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        m_LightTextureKind = cookie != nullptr ? kLightTextureDirectionalCookie : kLightTextureDirectional;
        break;
    case kLightTypeSpot:
        if (cookie == nullptr && IsActiveLight())
            cookie = GetRenderSettingsServices().ResolveSpotCookie();
        // Spot lights have a single keyword, whether the texture is their own cookie or the one
        // from the render settings.
        m_LightKeyword = kLightKeywordSpot;
        m_LightTextureKind = kLightTextureSpot;
        break;
    default:
        // Area lights and unknown types keep the keyword, kind and texture they had.
        return;
    }
    m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : 0;
}

// Resetting the handle makes repeated calls harmless: a halo is deleted once.
void Light::ReleaseHalo()
{
    if (m_HaloHandle != 0)
        GetCameraServices().DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
}

void Light::ReleaseFlare()
{
    if (m_FlareHandle != -1)
        GetCameraServices().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

Vector3f Light::GetForward() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
}

void Light::SetupHalo()
{
    CameraServices& halos = GetCameraServices();
    if (!m_DrawHalo || !IsActiveLight())
    {
        ReleaseHalo();
        return;
    }
    const float strength = GetRenderSettingsServices().GetHaloStrength();
    // An existing halo is reused, so repeated updates do not pile up new ones. If none can be had,
    // the handle stays 0 and the next call tries again.
    if (m_HaloHandle == 0)
        m_HaloHandle = halos.AddHalo();
    if (m_HaloHandle == 0)
        return;
    // Uses the colour as set, not m_FinalColor, with the strength converted to gamma space. The
    // size takes the strength unconverted: 0.5 with a range of 10 gives 5.
    const ColorRGBAf color = m_Color * (m_Intensity * LinearToGammaSpace(strength));
    halos.UpdateHalo(m_HaloHandle, m_WorldPosition, color, strength * m_Range, GetGameObject().GetLayerMask());
}

void Light::SetupFlare()
{
    CameraServices& flares = GetCameraServices();
    Object* flare = ResolveReference(m_Flare.GetInstanceID());
    if (flare == nullptr || !IsActiveLight())
    {
        ReleaseFlare();
        return;
    }
    const bool directional = m_Type == kLightTypeDirectional;
    // For a directional light this vector is a direction rather than a place; the flag passed
    // along with it tells the two apart.
    const Vector3f point = directional ? GetForward() : m_WorldPosition;
    if (m_FlareHandle == -1)
        m_FlareHandle = flares.AddFlare();
    if (m_FlareHandle == -1)
        return;
    RenderSettingsServices& settings = GetRenderSettingsServices();
    flares.UpdateFlare(m_FlareHandle, flare, point, directional, settings.GetFlareStrength(), m_Color * m_Intensity,
                       settings.GetFlareFadeSpeed(), GetGameObject().GetLayerMask(), 6u);
}

bool Light::IsValidToRender() const
{
    // The lower limits keep 1 / m_Range finite in ComputeLightTextureMatrix. Other types have no
    // such limit and pass.
    if (m_Type == kLightTypeSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    if (m_Type == kLightTypePoint)
        return m_Range >= 1e-8f;
    return true;
}

void Light::ComputeLightTextureMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    Matrix4x4f scale;
    switch (m_LightTextureKind)
    {
    case kLightTexturePoint:
    {
        // Scales the sphere of the light to radius 1: with a range of 10, a point 5 units away
        // gets length 0.5.
        const float inv = 1.0f / m_Range;
        scale.SetScale(Vector3f(inv, inv, inv));
        out = scale * worldToLight;
        break;
    }
    case kLightTextureDirectionalCookie:
    {
        // Maps the cookie's square, centred on the light's axis, to 0..1. With size 10, x = -5
        // gives 0 and x = 5 gives 1; depth is flattened to 0.
        const float inv = 1.0f / m_CookieSize;
        scale.SetScale(Vector3f(inv, inv, 0.0f));
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        out = translate * scale * worldToLight;
        break;
    }
    case kLightTextureSpot:
    {
        const float inv = 1.0f / m_Range;
        scale.SetScale(Vector3f(inv, inv, inv));
        Matrix4x4f projection;
        // Takes w from depth, so the divide by w undoes the widening of the cone. At 90 degrees
        // the cotangent is 1: a point at x = 4, z = 4 lies on the edge and gets 4 / (4 * 2) = 0.5.
        projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        out = projection * scale * worldToLight;
        break;
    }
    default:
        break;
    }
}

void Light::FillFixedFunctionLight(GfxVertexLight& record) const
{
    const ColorRGBAf& c = m_FinalColor;
    SetFloat4(record.color, c.r, c.g, c.b, c.a);
    record.range = m_Range;
    record.type = m_Type;
    const Vector3f forward = GetForward();
    // The quadratic term reaches 25 at the edge of the range: a range of 10 gives 0.25, and 0.25 *
    // 10 * 10 = 25. A zero range gives 0 instead of a division by zero.
    const float quadratic = m_Range > 0.0f ? 25.0f / (m_Range * m_Range) : 0.0f;
    switch (m_Type)
    {
    case kLightTypeSpot:
        SetFloat4(record.position, m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        SetFloat4(record.spotDirection, forward.x, forward.y, forward.z, 0.0f);
        record.quadAtten = quadratic;
        record.spotAngle = m_SpotAngle;
        break;
    case kLightTypeDirectional:
        // A w of 0 marks a direction, where positions carry 1. The spot angle of -1 stands for
        // "not a spot".
        SetFloat4(record.position, forward.x, forward.y, forward.z, 0.0f);
        SetFloat4(record.spotDirection, 1.0f, 0.0f, 0.0f, 0.0f);
        record.quadAtten = 0.0f;
        record.spotAngle = -1.0f;
        break;
    case kLightTypePoint:
        SetFloat4(record.position, m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
        SetFloat4(record.spotDirection, 1.0f, 0.0f, 0.0f, 0.0f);
        record.quadAtten = quadratic;
        record.spotAngle = -1.0f;
        break;
    case kLightTypeArea:
        break;
    default:
        ErrorStringWithContext("Unsupported light type", GetInstanceID());
        break;
    }
}

void Light::SetupVertexLight(int index, float intensityScale)
{
    if (!m_VertexLightValid)
    {
        FillFixedFunctionLight(m_VertexLight);
        m_VertexLightValid = true;
    }
    // Colour is written on each call because the scale differs between calls. It starts from
    // m_FinalColor, not from the record, so scales never accumulate.
    SetFloat4(m_VertexLight.color, m_FinalColor.r * intensityScale, m_FinalColor.g * intensityScale,
              m_FinalColor.b * intensityScale, 1.0f);
    if (IsGfxDevicePresent())
        GetGfxDevice().SetLight(index, m_VertexLight);
}

void SetupVertexLights(Light* const* lights, int count, const float* intensityScales)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf ambient = GetRenderSettingsServices().GetAmbientSkyColorLinear();
    device.SetAmbient(ambient.GetPtr());
    // Counts lights actually set, while scales are looked up by i. For {A, null, B}, B goes to
    // slot 1 with intensityScales[2], and slots from 2 on are disabled.
    int slot = 0;
    for (int i = 0; i < count; ++i)
    {
        if (lights[i] != nullptr)
            lights[i]->SetupVertexLight(slot++, intensityScales != nullptr ? intensityScales[i] : 1.0f);
    }
    device.DisableLights(slot);
}

// --- Manager and messages -----------------------------------------------------------------------

void Light::AddToManager()
{
    // Moves made outside the manager were not followed by OnTransformChanged, so the pose is read
    // afresh before anything uses it.
    RefreshWorldTransform();
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(*this);
    ReleaseHalo();
    ReleaseFlare();
}

void Light::OnTransformChanged()
{
    if (IsInLightManager())
    {
        RefreshWorldTransform();
        Precalculate();
    }
    // Cleared for unmanaged lights too, since the record contains the old position and direction.
    m_VertexLightValid = false;
}

void RegisterClass_Light()
{
    // The base class record has to exist before Light is registered under it.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Light, ClassID_Behaviour, "Light", sizeof(Light), LightFactory, false, true);
}

void InitializeClass_Light()
{
    RegisterMessageHandler(ClassID_Light, kOnTransformChanged, OnLightTransformChanged, kMessageParameterInt);
    // Lets data that stores the value as m_IndirectIntensity load into m_BounceIntensity.
    RegisterRenamedField("Light", "m_IndirectIntensity", "m_BounceIntensity");
}
