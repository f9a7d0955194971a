// Realtime reflection probes: the request steps, the probe camera, the mip
// filtering of the rendered faces and the cubemap blend.
#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/SceneRendering/RenderLoops/HiddenMaterials.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Blitting/BlitHelpers.h"
#include "Runtime/Textures/Blitting/ImmediateOperations.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

namespace
{
const int kProbeFilterPoint = 0;
const int kProbeFilterTrilinear = 2;
// Depth of the first quad a FaceDrawer draws: one step of 1/65536 short of 1. Every quad after it
// goes one step lower.
const float kFirstDepth = 1.0f - 1.0f / 65536.0f;

// Corner directions c0..c3 of each face, drawn at (0,0), (0,1), (1,1), (1,0) as c0, c3, c2, c1.
const float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

int s_CopyMaterial = 0, s_BlurMaterial = 0, s_BlendMaterial = 0;

// Counts the halvings down to one texel, which is also the index of the smallest mip: 128 gives 7,
// 1 gives 0. A size that is no power of two rounds down, so 100 gives 6, and 0 gives 0 as well.
int Levels(int size)
{
    int levels = 0;
    while ((size >> levels) > 1)
        ++levels;
    return levels; // log2 of the edge length
}

// Draws one quad over a single face and mip, with the cube directions of that face's corners as
// texture coordinates, so the shader samples the source cube along the direction each texel stands
// for. It changes the active target and the device matrices and restores neither. Callers hold a
// SavedMatrices and reset the active target when their last face is drawn.
void DrawCubeFace(float depth, Orvix::Material& material, RenderTexture* target, int mip, int face)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(target, mip, face, 0);
    LoadUnitQuadProjection(device);
    const VertexInputBindings* bindings =
        material.SetPass(0, Glintor::GetGlobalShaderState(), material.GetActiveSubShaderIndex());
    // Without bindings nothing is drawn, yet the target set above stays active, so the caller's
    // reset is needed on this path too.
    if (bindings == nullptr)
        return;
    static const float kPositions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static const int kCornerOrder[4] = {0, 3, 2, 1};
    device.ImmediateBegin(kPrimitiveQuads, bindings);
    for (int i = 0; i < 4; ++i)
    {
        // The corner order runs against the direction table: position (0,1) takes c3 and (1,0)
        // takes c1. Changing one of the two tables alone would mirror or turn every face.
        const float* c = kFaceCorners[face][kCornerOrder[i]];
        device.ImmediateTexCoordAll(c[0], c[1], c[2]);
        device.ImmediateVertex(kPositions[i][0], kPositions[i][1], depth);
    }
    device.ImmediateEnd();
}

// Draws the faces chosen by a bit mask, bit `face` for each, and carries the depth from one Draw
// to the next. A filter pass therefore shares one drawer across all its levels. A full mask of 63
// lowers the depth by 6/65536, and skipped faces use no step.
struct FaceDrawer
{
    float depth = kFirstDepth;
    void Draw(Orvix::Material& material, RenderTexture* target, int mip, int faceMask)
    {
        for (int face = 0; face < 6; ++face)
        {
            if ((faceMask & (1 << face)) == 0)
                continue;
            DrawCubeFace(depth, material, target, mip, face);
            depth -= 1.0f / 65536.0f;
        }
    }
};

// Reads the three device matrices on construction and puts them back on scope exit, which also
// covers early returns. It has to be built before the first DrawCubeFace or blit, since those
// replace the matrices.
struct SavedMatrices
{
    Matrix4x4f world, view, projection;
    SavedMatrices()
    {
        GfxDevice& device = GetGfxDevice();
        device.GetWorldMatrix(world);
        device.GetViewMatrix(view);
        device.GetProjectionMatrix(projection);
    }
    ~SavedMatrices()
    {
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
};

// Each smaller level of A blurred from the one above it, alternating between
// A and B; with `final` the chain is resampled into A so that level k holds a
// blur growing with k. False when the filter shaders are missing.
bool FilterProbeMips(RenderTexture* a, RenderTexture* b, int faceMask, int firstMip, int lastMip, bool final)
{
    Orvix::Material* copy = GetHiddenMaterialForShader("Hidden/CubeCopy", s_CopyMaterial);
    Orvix::Material* blur = GetHiddenMaterialForShader("Hidden/CubeBlur", s_BlurMaterial);
    if (copy == nullptr || blur == nullptr || a == nullptr || b == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    // With point filtering a read takes texels of the one level asked for and mixes in no
    // neighbouring level, which may not be written yet.
    a->SetFilterMode(kProbeFilterPoint);
    b->SetFilterMode(kProbeFilterPoint);
    SavedMatrices saved;
    // A frame is opened only when none is running, and only the code that opened it closes it, so
    // this works both inside and outside a device frame.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const int n = a->GetWidth();
    const int levels = Levels(n);
    const int mainTex = FastPropertyName::Intern("_MainTex"), level = FastPropertyName::Intern("_Level");
    FaceDrawer drawer;
    bool reachedLast = false;
    for (int i = 1; (n >> i) >= 1; ++i)
    {
        // Levels outside the range are taken as done by an earlier call or left to a later one.
        // Level i reads level i - 1, so calls must go upwards without gaps: stage 1 filters level
        // 1, stage 2 starts at 2.
        if (i < firstMip || i > lastMip)
            continue;
        blur->SetFloat(FastPropertyName::Intern("_Texel"), 1.0f / static_cast<float>(n >> i));
        blur->SetFloat(FastPropertyName::Intern("_Scale"), 1.0f);
        blur->SetFloat(FastPropertyName::Intern("_Radius"), 3.0f);
        blur->SetFloat(level, static_cast<float>(i - 1));
        // Odd levels are written to B from A and even ones to A from B, so no texture is read
        // while it is being written. Level 1 reads A's level 0, level 2 reads B's level 1, and so
        // on.
        const bool odd = (i & 1) != 0;
        blur->SetTexture(mainTex, odd ? a : b);
        drawer.Draw(*blur, odd ? b : a, i, faceMask);
        // Set only when the one-texel level was blurred in this call. The final resample needs the
        // whole chain, so without that level the other branch runs even when `final` is set.
        reachedLast = reachedLast || (n >> i) == 1;
    }
    if (final && reachedLast)
    {
        copy->SetTexture(mainTex, a);
        for (int l = 0; l <= levels; ++l)
        {
            // Completes the chain in B. Odd levels from firstMip up were just blurred into B and
            // exist only there, so they are skipped. Below firstMip A is complete, because the
            // earlier call copied its odd levels back, and those can be copied whatever their
            // parity.
            if (l >= firstMip && (l & 1) != 0)
                continue;
            copy->SetFloat(level, static_cast<float>(l));
            drawer.Draw(*copy, b, l, faceMask);
        }
        // The resample asks for fractional levels, and trilinear filtering is what mixes the two
        // levels around each of them.
        b->SetFilterMode(kProbeFilterTrilinear);
        copy->SetTexture(mainTex, b);
        // Rewrites A's levels from 1 up out of B; level 0 keeps the rendered faces. B had to be
        // complete first, because this overwrites the blurred levels A held.
        for (int k = 1; k <= levels; ++k)
        {
            const float t = static_cast<float>(k) / static_cast<float>(levels);
            // Blur width wanted at level k, growing with the power 1.5 of its place in the chain.
            // For n = 16 there are 4 levels, and k = 1 gives 0.25^1.5 * 2 * 16 = 4.
            const float x = std::pow(t, 1.5f) * 2.0f * static_cast<float>(n);
            float source = 7.0f;
            // The one-texel level skips the calculation and asks for level 7 at every cube size.
            if ((n >> k) >= 2)
            {
                int e = 8;
                while (e > 0 && static_cast<float>(1 << e) > x)
                    --e;
                const float p = static_cast<float>(1 << e);
                source = static_cast<float>(e - 1) + (x - p) / p;
            }
            copy->SetFloat(level, source);
            drawer.Draw(*copy, a, k, faceMask);
        }
        // Bit 32 is face 5, the last one drawn. A becomes trilinear only in a call that includes
        // it; a call for earlier faces leaves A on point filtering, which the remaining faces
        // still need.
        if ((faceMask & 32) != 0)
            a->SetFilterMode(kProbeFilterTrilinear);
    }
    else if (a != b)
    {
        // A chain that is not finished still has its odd levels in B alone. Copying them back
        // leaves A with every level done so far, which the final pass counts on when it fills B
        // from A.
        copy->SetTexture(mainTex, b);
        bool copiedLast = false;
        for (int l = 1; l <= levels; l += 2)
        {
            if (l < firstMip || l > lastMip)
                continue;
            copy->SetFloat(level, static_cast<float>(l));
            drawer.Draw(*copy, a, l, faceMask);
            copiedLast = copiedLast || l == levels;
        }
        if (copiedLast && (faceMask & 32) != 0)
            a->SetFilterMode(kProbeFilterTrilinear);
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    if (beganFrame)
        device.EndFrame();
    return true;
}

// The sRGB and HDR choices here must match those in CreateProbeTexture. The pool hands out
// textures by key alone, so a setting missing from the key would let a probe receive textures made
// for another setup.
ProbeRenderKey KeyOf(const ReflectionProbe& probe)
{
    const int colorSpace = GetActiveColorSpace();
    return ProbeRenderKey{probe.GetType(), probe.GetResolution(), colorSpace, probe.GetHDR(),
                          colorSpace == 1 && !probe.GetHDR()};
}

// Makes a texture that fits the probe's type, resolution and range, used both for the pooled pairs
// and for the probe's own realtime result. Returns null when the object or its instance ID cannot
// be made, so callers must test the result.
RenderTexture* CreateProbeTexture(const ReflectionProbe& probe)
{
    RenderTexture* texture = NewObjectWithLabel<RenderTexture>(kMemBaseObject);
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(61);
    texture->SetName(probe.GetGameObjectPtr() != nullptr ? probe.GetGameObjectPtr()->GetName() : "");
    texture->SetWidth(probe.GetResolution());
    texture->SetHeight(probe.GetResolution());
    GfxDevice& device = GetGfxDevice();
    int format = device.GetDefaultRTFormat();
    // An HDR probe gets the HDR format only when its code is within the capability table and the
    // device supports it; otherwise it stays on the default format. The range test must come
    // first, as the code indexes that table.
    if (probe.GetHDR())
    {
        const int hdr = device.GetDefaultHDRRTFormat();
        if (hdr >= 0 && hdr < kRTFormatCodeCount && GetGraphicsCaps().supportsRenderTextureFormat[hdr])
            format = hdr;
    }
    texture->SetColorFormat(format);
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.GetType() == 0 ? kTexDimCUBE : kTexDim2D);
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1 && !probe.GetHDR());
    // The mip levels must exist because the filter and blend passes draw into each one. Automatic
    // generation is off so that it does not replace the filtered levels.
    texture->SetMipMap(true);
    texture->SetGenerateMips(false);
    // A texture the device refuses now is made on first use (GetColorBuffer creates it).
    (void)texture->Create();
    texture->OnCreatedOrLoaded(static_cast<AwakeFromLoadMode>(4));
    return texture;
}
}

// Leaves the manager's pool and any probe's m_RenderData alone, so whoever calls this must drop
// those pointers too.
void DestroyProbeRenderData(ProbeRenderData* data)
{
    if (data == nullptr)
        return;
    // Each handle is resolved just before use and yields null for a texture already destroyed,
    // which is then skipped.
    for (const PPtr<RenderTexture>& held : {data->textureA, data->textureB})
        if (RenderTexture* texture = held)
            DestroySingleObject(texture);
    delete data;
}

Camera* ReflectionProbeManager::GetProbeCamera()
{
    // Looked up by instance ID on every call, so a camera object that was destroyed meanwhile is
    // noticed and made anew.
    Orvix::GameObject* go = static_cast<Orvix::GameObject*>(PPtr<Object>(m_ProbeCameraObject).Dereference());
    if (go == nullptr)
    {
        go = CreateGameObjectWithComponents("Reflection Probes Camera", true, 61, "Camera", nullptr);
        if (go == nullptr)
            return nullptr;
        m_ProbeCameraObject = go->GetInstanceID();
        // The component stays disabled, and the probe code renders with it by explicit calls. All
        // probes share this one camera, so each render must set whatever state it depends on.
        if (Camera* camera = static_cast<Camera*>(go->QueryComponentExactClassID(ClassID_Camera)))
            camera->SetEnabled(false);
    }
    return static_cast<Camera*>(go->QueryComponentExactClassID(ClassID_Camera));
}

// Gives the probe a texture pair for the length of its render. A time-sliced render comes through
// here once per face request and must keep the same pair, hence the early return. Otherwise the
// first free record with an equal key is reused, and a new one joins the pool only when none fits.
void ReflectionProbeManager::AcquireRenderData(ReflectionProbe& probe)
{
    if (probe.m_RenderData != nullptr)
        return;
    const ProbeRenderKey key = KeyOf(probe);
    for (ProbeRenderData* data : m_Pool)
    {
        if (data->free && data->key == key)
        {
            data->free = false;
            probe.m_RenderData = data;
            return;
        }
    }
    // Either texture may be null here. RenderFaces tests textureA and FilterProbeMips tests both
    // before use.
    ProbeRenderData* data = new ProbeRenderData{key, false, CreateProbeTexture(probe), CreateProbeTexture(probe)};
    m_Pool.push_back(data);
    probe.m_RenderData = data;
}

// Only marks the pair as free; the textures stay in the pool for the next probe with the same key.
// From then on another probe may overwrite them, so the result must be copied out first.
void ReflectionProbeManager::ReleaseRenderData(ReflectionProbe& probe)
{
    if (probe.m_RenderData != nullptr)
        probe.m_RenderData->free = true;
    probe.m_RenderData = nullptr;
}

namespace
{
// What cube and card renders take from the probe alike.
void SetupProbeCamera(const ReflectionProbe& probe, Camera& camera)
{
    camera.SetNear(probe.GetNearClip());
    camera.SetFar(probe.GetFarClip());
    camera.SetClearFlags(static_cast<uint32_t>(probe.GetClearFlags()));
    ColorRGBAf background = probe.GetBackgroundColor();
    float* channels[3] = {&background.r, &background.g, &background.b};
    // Clamps each channel and rounds it to the nearest 1/255 step: 0.5 becomes floor(128.0) / 255
    // = 0.502, and 1.7 becomes 1. Alpha is set to 1 whatever the probe holds.
    for (float* c : channels)
        *c = std::floor(std::min(std::max(*c, 0.0f), 1.0f) * 255.0f + 0.5f) / 255.0f;
    background.a = 1.0f;
    camera.SetBackgroundColor(background);
    camera.SetCullingMask(static_cast<uint32_t>(probe.GetCullingMask()));
    camera.SetUseOcclusionCulling(probe.GetUseOcclusionCulling());
}
}

// Renders the chosen faces of a cube, or a card's single view, into textureA of the pair and
// leaves the pair with the probe for the filter and finish steps. The probe table is changed for
// the render and rebuilt at the end, also when no camera or target was available.
void ReflectionProbeManager::RenderFaces(ReflectionProbe& probe, int faceMask)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    const int bounces = settings != nullptr ? settings->m_ReflectionBounces : 1;
    // One bounce: no probe reflects another in this render.
    if (bounces == 1)
        for (ReflectionProbe* other : m_Probes)
            SetProbeEntryTexture(*other, nullptr);
    AcquireRenderData(probe);
    Camera* camera = probe.GetType() == 0 || probe.GetType() == 1 ? GetProbeCamera() : nullptr;
    RenderTexture* target = probe.m_RenderData->textureA;
    if (camera != nullptr && target != nullptr && probe.GetType() == 1)
        RenderCard(probe, *camera, *target);
    else if (camera != nullptr && target != nullptr)
    {
        // Old contents may be dropped only when all six faces are redrawn. With a partial mask the
        // target still holds faces from earlier slices.
        if (faceMask == 63)
            target->DiscardContents(true, true);
        Transform& t = camera->GetGameObject().GetTransform();
        // The cube is aligned to the world axes: only the probe's position is used, never its
        // rotation.
        t.SetRotation(Quaternionf::identity());
        camera->SetOrthographic(false);
        RenderingReflectionProbeScope rendering;
        t.SetPosition(probe.GetTransformPtr() != nullptr ? probe.GetTransformPtr()->GetPosition() : Vector3f(0, 0, 0));
        QualitySettings* quality = GetQualitySettingsPtr();
        // The shadow distance is a global quality setting, so it is replaced for this render and
        // put back right after. Otherwise later cameras would draw with the probe's distance.
        const float savedShadowDistance = quality != nullptr ? quality->GetCurrentShadowDistance() : 0.0f;
        if (quality != nullptr)
            quality->SetShadowDistance(std::max(0.0f, probe.GetShadowDistance()));
        SetupProbeCamera(probe, *camera);
        camera->SetAspect(1.0f);
        // A refusal is reported by the camera; the probe keeps its last contents.
        (void)camera->RenderToCubemap(target, faceMask);
        if (quality != nullptr)
            quality->SetShadowDistance(savedShadowDistance);
    }
    RebuildProbeArrays();
}

void ReflectionProbeManager::RenderCard(ReflectionProbe& probe, Camera& camera, RenderTexture& target)
{
    // The card's camera stands before it at the near distance and looks back along its forward axis.
    const Transform* transform = probe.GetTransformPtr();
    Matrix4x4f frame;
    frame.SetIdentity();
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (transform != nullptr)
    {
        frame = transform->GetLocalToWorldMatrixNoScale();
        scale = transform->GetWorldScaleLossy();
    }
    const Vector3f forward = NormalizeSafe(frame.GetAxisZ(), Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f up = NormalizeSafe(frame.GetAxisY(), Vector3f(0.0f, 1.0f, 0.0f));
    Transform& t = camera.GetGameObject().GetTransform();
    // Standing one near distance in front and looking back puts the near plane on the card itself,
    // so what lies behind the card is drawn. With an identity frame and a near clip of 0.3 the
    // camera is at (0, 0, 0.3), looking along -Z with -Y as up.
    t.SetPosition(frame.GetPosition() + forward * probe.GetNearClip());
    Quaternionf rotation = Quaternionf::identity();
    LookRotationToQuaternion(-forward, -up, rotation);
    t.SetRotation(rotation);
    RenderingReflectionProbeScope rendering;
    QualitySettings* quality = GetQualitySettingsPtr();
    const float savedShadowDistance = quality != nullptr ? quality->GetCurrentShadowDistance() : 0.0f;
    if (quality != nullptr)
        quality->SetShadowDistance(std::max(0.0f, probe.GetShadowDistance()));
    SetupProbeCamera(probe, camera);
    camera.SetViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera.SetOrthographic(true);
    // The lower bound keeps the division for the aspect away from zero and also catches negative
    // scales. A scale of (4, 2) gives size 2 and aspect 2.
    const float width = std::max(0.01f, scale.x), height = std::max(0.01f, scale.y);
    camera.SetOrthographicSize(height);
    camera.SetAspect(width / height);
    camera.SetTargetTexture(&target);
    camera.StandaloneRender(kRenderFlagSetRenderTarget);
    // The camera is shared with the cube probes, so it gives up its target and returns to
    // perspective. The active target is cleared first, before the camera lets go of the texture.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    camera.SetTargetTexture(nullptr);
    camera.SetOrthographic(false);
    if (quality != nullptr)
        quality->SetShadowDistance(savedShadowDistance);
}

// Ends a render: copies textureA to where the probe shows it, updates the probe's state and table
// row, then releases the pair. The release comes last because the copy reads from that pair.
void ReflectionProbeManager::FinishRender(ReflectionProbe& probe)
{
    RenderTexture* result = probe.m_RenderData != nullptr ? probe.m_RenderData->textureA : nullptr;
    // A card's result is a flat texture: copied as one, not face by face.
    const auto copy = [&probe, result](Object* target) {
        // Blending the result with itself is a plain copy that covers every face and every mip of
        // the target.
        if (probe.GetType() == 0)
            BlendCubemap(result, result, 1.0f, target);
        else if (result != nullptr && target != nullptr && target->IsDerivedFrom(ClassID_RenderTexture) &&
                 IsGfxDevicePresent())
        {
            GfxDevice& device = GetGfxDevice();
            SavedMatrices saved;
            const bool beganFrame = !device.IsInsideFrame();
            if (beganFrame)
                device.BeginFrame();
            BlitWithMaterial(result, static_cast<RenderTexture*>(target));
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            if (beganFrame)
                device.EndFrame();
        }
    };
    // A target texture assigned to the probe takes precedence, and the probe's own realtime
    // texture is then destroyed. Without one, the own texture is created at the first finish and
    // reused afterwards.
    if (Object* target = probe.m_TargetTexture.Dereference())
    {
        copy(target);
        probe.DestroyRealtimeTexture();
    }
    else
    {
        if (probe.m_RealtimeTexture == nullptr)
            probe.m_RealtimeTexture = CreateProbeTexture(probe);
        copy(probe.m_RealtimeTexture);
        probe.m_HasRealtimeTexture = probe.m_RealtimeTexture != nullptr;
    }
    probe.m_RenderScheduled = false;
    const TimeManager* time = GetTimeManagerPtr();
    probe.m_FinishedFrame = time != nullptr ? time->GetFrameCount() : 0;
    // The row is switched only after the copy and the flags above, so the table takes up the
    // finished texture.
    SetProbeEntryTexture(probe, probe.GetTexture());
    ReleaseRenderData(probe);
}

// Runs one step of a probe's render. Steps 0, 1 and 2 must come in that order for a probe, as they
// share the pair that step 0 acquires and step 2 releases. Step 3 does everything in one go. The
// request's probe must not be null.
void ReflectionProbeManager::ExecuteRequest(const ProbeRenderRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    if (probe.GetType() != 0 && probe.GetType() != 1)
    {
        // Other types render nothing: their render ends at once, showing nothing new.
        if (request.stage >= 2)
        {
            probe.m_RenderScheduled = false;
            const TimeManager* time = GetTimeManagerPtr();
            probe.m_FinishedFrame = time != nullptr ? time->GetFrameCount() : 0;
        }
        return;
    }
    // The mip filters blur cube faces; a card keeps its flat render.
    const auto filter = [&probe](int firstMip, int lastMip, bool final) {
        if (probe.m_RenderData != nullptr && probe.GetType() == 0)
            FilterProbeMips(probe.m_RenderData->textureA, probe.m_RenderData->textureB, 63, firstMip, lastMip, final);
    };
    switch (request.stage)
    {
        case 0: RenderFaces(probe, request.faceMask); break;
        case 1: filter(1, 1, false); break;
        case 2:
            // The upper limit lies beyond any possible level, so the chain runs down to one texel
            // and the final resample can follow.
            filter(2, 1 << 30, true);
            FinishRender(probe);
            break;
        case 3:
        {
            const RenderSettings* settings = GetRenderSettingsPtr();
            // Held between 1 and 5: a setting of 0 renders once, one of 9 five times. Missing
            // settings count as one bounce.
            const int bounces = settings != nullptr ? std::min(std::max(settings->m_ReflectionBounces, 1), 5) : 1;
            // Each bounce is a complete render. FinishRender puts the result in the probe table,
            // so with more than one bounce the next pass can reflect what the previous one
            // produced.
            for (int bounce = 0; bounce < bounces; ++bounce)
            {
                RenderFaces(probe, 63);
                filter(1, 1, false);
                filter(2, 1 << 30, true);
                FinishRender(probe);
            }
            break;
        }
        default: break;
    }
}

// Returns false only when the blend material is missing. With a target that is no render texture,
// or without a graphics device, it draws nothing and still returns true.
bool ReflectionProbeManager::BlendCubemap(Object* textureA, Object* textureB, float blend, Object* target)
{
    Orvix::Material* material = GetHiddenMaterialForShader("Hidden/CubeBlend", s_BlendMaterial);
    if (material == nullptr)
        return false;
    RenderTexture* rt = target != nullptr && target->IsDerivedFrom(ClassID_RenderTexture) ? static_cast<RenderTexture*>(target)
                                                                                          : nullptr;
    if (rt == nullptr || !IsGfxDevicePresent())
        return true;
    material->SetTexture(FastPropertyName::Intern("_TexA"), textureA);
    material->SetTexture(FastPropertyName::Intern("_TexB"), textureB);
    material->SetFloat(FastPropertyName::Intern("_value"), std::min(std::max(blend, 0.0f), 1.0f));
    GfxDevice& device = GetGfxDevice();
    SavedMatrices saved;
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // A target without mips gets level 0 only. With mips, each target level is drawn with its own
    // index as `_Level`, so the filtered levels carry over one to one.
    const int levels = rt->GetMipMap() ? Levels(rt->GetWidth()) : 0;
    const int level = FastPropertyName::Intern("_Level");
    for (int l = 0; l <= levels; ++l)
    {
        material->SetFloat(level, static_cast<float>(l));
        for (int face = 0; face < 6; ++face)
            DrawCubeFace(kFirstDepth, *material, rt, l, face);
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    if (beganFrame)
        device.EndFrame();
    return true;
}
