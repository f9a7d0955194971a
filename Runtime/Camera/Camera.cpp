#include "Runtime/Camera/Camera.h"

#include <cmath>
#include <cstring>
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
// Only the main display exists on this platform.
const uint32_t kCameraDisplayCount = 1;

bool s_CameraKeywords[kCameraKeywordCount];

bool IsObliqueProjection(const Matrix4x4f& m)
{
    return m[2] != 0.0f || m[6] != 0.0f;
}

// Both screen-space lighting loops need depth textures and a stencil
// buffer; deferred shading also draws into four targets at once.
bool DeviceSupportsScreenSpaceLightingPath(int path)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasStencil || !caps.supportsRenderTextureFormat[kRTFormatDepth])
        return false;
    return path == kRenderPathPrePass || (path == kRenderPathDeferred && caps.maxMRTs >= 4);
}

int GetQualityAntiAliasing()
{
    return GetRenderSettingsServices().GetAntiAliasing();
}

bool DeviceSupportsHDRFormat()
{
    if (!IsGfxDevicePresent())
        return false;
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    return format >= 0 && format < kRTFormatCodeCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// Row i of a column-major matrix applied to (p, 1).
float MatrixRowDot(const Matrix4x4f& m, int row, const Vector3f& p)
{
    return m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
}

Vector3f ThirdColumn(const Matrix4x4f& m)
{
    return Vector3f(m[8], m[9], m[10]);
}

Vector3f TranslationOf(const Matrix4x4f& m)
{
    return Vector3f(m[12], m[13], m[14]);
}

bool ProjectToScreen(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                     const RectInt& rect, Vector3f& out)
{
    const float w = MatrixRowDot(worldToClip, 3, point);
    if (std::fabs(w) <= 0.0000001f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float x = MatrixRowDot(worldToClip, 0, point) / w;
    const float y = MatrixRowDot(worldToClip, 1, point) / w;
    out.x = rect.x + (x + 1.0f) * rect.width / 2.0f;
    out.y = rect.y + (y + 1.0f) * rect.height / 2.0f;
    out.z = -Dot(point - TranslationOf(cameraToWorld), ThirdColumn(cameraToWorld));
    return true;
}

bool UnprojectFromScreen(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                         const RectInt& rect, Vector3f& out)
{
    out = Vector3f(0.0f, 0.0f, 0.0f);
    // An empty rect has no screen to unproject from: the divides below would answer NaN as a success.
    if (rect.width <= 0 || rect.height <= 0)
        return false;
    const float nx = 2.0f * (screen.x - rect.x) / rect.width - 1.0f;
    const float ny = 2.0f * (screen.y - rect.y) / rect.height - 1.0f;
    const Vector3f clip(nx, ny, 0.95f);
    const float w = MatrixRowDot(clipToWorld, 3, clip);
    if (std::fabs(w) <= 0.0000001f)
        return false;
    const Vector3f q(MatrixRowDot(clipToWorld, 0, clip) / w, MatrixRowDot(clipToWorld, 1, clip) / w,
                     MatrixRowDot(clipToWorld, 2, clip) / w);
    const Vector3f position = TranslationOf(cameraToWorld);
    const Vector3f forward = -ThirdColumn(cameraToWorld);
    const Vector3f v = q - position;
    const float dist = Dot(v, forward);
    if (std::fabs(dist) < 0.000001f)
        return false;
    const bool orthographic = clipToWorld[3] == 0.0f && clipToWorld[7] == 0.0f && clipToWorld[11] == 0.0f &&
                              clipToWorld[15] == 1.0f;
    if (orthographic)
        out = q + forward * (screen.z - dist);
    else
        out = position + v * (screen.z / dist);
    return true;
}

void OnCameraTransformChanged(Object* receiver, int /*messageID*/, MessageData& /*data*/)
{
    if (Camera* camera = ObjectCast<Camera>(receiver))
        camera->TransformChanged();
}

Object* CameraFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Camera>(label);
}
}

// --- Keywords -------------------------------------------------------------------------------------

const char* GetCameraKeywordName(CameraKeyword keyword)
{
    static const char* const kNames[kCameraKeywordCount] = {"SOFTPARTICLES_ON", "ORVIX_HDR_ON", "ORVIX_COLORSPACE_GAMMA"};
    return keyword >= 0 && keyword < kCameraKeywordCount ? kNames[keyword] : "";
}

bool IsCameraKeywordEnabled(CameraKeyword keyword)
{
    return keyword >= 0 && keyword < kCameraKeywordCount && s_CameraKeywords[keyword];
}

void SetCameraKeywordEnabled(CameraKeyword keyword, bool enabled)
{
    if (keyword >= 0 && keyword < kCameraKeywordCount)
        s_CameraKeywords[keyword] = enabled;
}

bool IsRenderTextureObject(const Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID_RenderTexture);
}

// --- Construction and life cycle -----------------------------------------------------------------

Camera::Camera(MemLabelIdentifier label)
    : Behaviour(label)
    , m_RenderLoop(nullptr)
    , m_CommandBuffers(new CameraCommandBuffers())
    , m_TargetColorBufferCount(1)
    , m_TargetDepthBuffer(nullptr)
    , m_TargetBuffersRenderTextureID(0)
    , m_CurrentTargetTexture(nullptr)
    , m_TargetDisplay(0)
    , m_ReplacementShader(0)
    , m_ClearFlags(0)
    , m_NormalizedViewPortRect(0.0f, 0.0f, 0.0f, 0.0f)
    , m_CullingMask(0xFFFFFFFFu)
    , m_EventMask(0xFFFFFFFFu)
    , m_Depth(0.0f)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_OrthographicSize(0.0f)
    , m_FieldOfView(0.0f)
    , m_NearClip(0.0f)
    , m_FarClip(0.0f)
    , m_RenderingPath(kRenderPathUsePlayerSettings)
    , m_Aspect(1.0f)
    , m_TransparencySortMode(0)
    , m_DepthTextureMode(0)
    , m_DepthTexture(nullptr)
    , m_DepthNormalsTexture(nullptr)
    , m_DirtyWorldToCameraMatrix(true)
    , m_DirtyProjectionMatrix(true)
    , m_DirtyWorldToClipMatrix(true)
    , m_DirtyNonObliqueProjection(true)
    , m_ImplicitWorldToCameraMatrix(true)
    , m_ImplicitProjectionMatrix(true)
    , m_ImplicitNonObliqueProjection(true)
    , m_ImplicitAspect(true)
    , m_Orthographic(false)
    , m_OcclusionCulling(true)
    , m_LayerCullSpherical(false)
    , m_HDR(false)
    , m_UsingHDR(false)
    , m_IsRendering(false)
    , m_IsCulling(false)
    , m_ClearStencilAfterLightingPass(false)
    , m_StereoSeparation(0.022f)
    , m_StereoConvergence(10.0f)
{
    m_RenderLoop = CreateRenderLoop(*this);
    for (int i = 0; i < kMaxCameraColorTargets; ++i)
        m_TargetColorBuffers[i] = nullptr;
    if (IsGfxDevicePresent())
    {
        m_TargetColorBuffers[0] = GetGfxDevice().GetBackBufferColorSurface();
        m_TargetDepthBuffer = GetGfxDevice().GetBackBufferDepthSurface();
    }
    for (float& distance : m_LayerCullDistances)
        distance = 0.0f;
}

Camera::~Camera()
{
    DestroyRenderLoop(m_RenderLoop);
    delete m_CommandBuffers;
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_TransparencySortMode = 0;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kCameraClearSkybox;
    m_TargetDisplay = 0;
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_RenderingPath < kRenderPathUsePlayerSettings)
        m_RenderingPath = kRenderPathUsePlayerSettings;
    if (m_RenderingPath > kRenderPathDeferred)
        m_RenderingPath = kRenderPathDeferred;
    // An orthographic camera keeps any near plane, negative ones included.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    if ((mode & kAwakeLoadedFromFile) == 0 && IsAddedToManager() && GetCameraManagerPtr() != nullptr)
    {
        // Re-sorts by depth.
        GetCameraManager().RemoveCamera(*this);
        GetCameraManager().AddCamera(*this);
    }
    m_DirtyWorldToCameraMatrix = m_DirtyProjectionMatrix = m_DirtyWorldToClipMatrix = true;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        ReportHDRWarnings();
}

void Camera::ReportHDRWarnings()
{
    const int path = CalculateRenderingPath();
    if (GetQualityAntiAliasing() > 0 && path == kRenderPathForward)
        ReportMessageAtLine("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will "
                            "render without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.",
                            kLogModeWarning, __LINE__, GetInstanceID());
    if (!DeviceSupportsHDRFormat())
        ReportMessageAtLine("HDR RenderTexture format is not supported on this platform. This camera will render without "
                            "HDR buffers.",
                            kLogModeWarning, __LINE__, GetInstanceID());
    if (path == kRenderPathDeferred && !GetGraphicsCaps().hasMixedBitDepthMRT)
        ReportMessageAtLine("HDR in combination with Deferred Shading Rendering Path requires mixed bit depth MRTs, which "
                            "are not available on this platform. This camera will render without HDR buffers.",
                            kLogModeWarning, __LINE__, GetInstanceID());
}

void Camera::MainThreadCleanup()
{
    m_CommandBuffers->RemoveAll();
    CleanupAfterRendering();
    Behaviour::MainThreadCleanup();
}

void Camera::CleanupAfterRendering()
{
    m_CommandBuffers->ReleaseTemporaries();
    m_RenderLoop->ReleaseBuiltinTargets();
    ReleaseDepthTextures();
}

void Camera::AddToManager()
{
    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().AddCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_LastPosition = GetPosition();
    if (m_TargetDisplay >= kCameraDisplayCount)
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().RemoveCamera(*this);
}

void Camera::TransformChanged()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

Transform* Camera::GetTransformPtr() const
{
    Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetTransformComponent() : nullptr;
}

// --- Setters --------------------------------------------------------------------------------------

void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    MarkProjectionDirty();
}

void Camera::SetNear(float zNear)
{
    m_NearClip = zNear;
    MarkProjectionDirty();
}

void Camera::SetFar(float zFar)
{
    m_FarClip = zFar;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    m_ImplicitAspect = false;
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect();
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetReplacementShader(int shaderInstanceID, const char* tag)
{
    m_ReplacementShader = shaderInstanceID;
    m_ReplacementTag = EngineString(tag != nullptr ? tag : "");
}

void Camera::ResetReplacementShader()
{
    m_ReplacementShader = 0;
    m_ReplacementTag = EngineString("");
}

void Camera::SetLayerCullDistances(const float distances[kCameraLayerCount])
{
    memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        path = settings != nullptr ? settings->GetMobileRenderingPath() : kRenderPathForward;
    }
    if (path != kRenderPathPrePass && path != kRenderPathDeferred)
        return path;
    const bool renderTexturesEnabled = GetGraphicsCaps().hasRenderToTexture;
    if (DeviceSupportsScreenSpaceLightingPath(path) && !m_Orthographic && renderTexturesEnabled &&
        !IsObliqueProjection(GetProjectionMatrix()))
        return path;
    return kRenderPathForward;
}

bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !DeviceSupportsHDRFormat())
        return false;
    const int path = CalculateRenderingPath();
    if (GetQualityAntiAliasing() != 0 && path != kRenderPathPrePass && path != kRenderPathDeferred)
        return false;
    if (path == kRenderPathDeferred && !GetGraphicsCaps().hasMixedBitDepthMRT)
        return false;
    return true;
}

void Camera::CopyFrom(const Camera& other)
{
    Transform* mine = GetTransformPtr();
    const Transform* theirs = other.GetTransformPtr();
    if (mine != nullptr && theirs != nullptr)
    {
        mine->SetLocalScale(theirs->GetLocalScale());
        mine->SetPosition(theirs->GetPosition());
        mine->SetRotation(NormalizeSafe(theirs->GetRotation()));
    }
    if (GetGameObjectPtr() != nullptr && other.GetGameObjectPtr() != nullptr)
        GetGameObject().SetLayer(other.GetGameObject().GetLayer());
    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    m_ImplicitProjectionMatrix = other.m_ImplicitProjectionMatrix;
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    for (int i = 0; i < kMaxCameraColorTargets; ++i)
        m_TargetColorBuffers[i] = other.m_TargetColorBuffers[i];
    m_TargetColorBufferCount = other.m_TargetColorBufferCount;
    m_TargetDepthBuffer = other.m_TargetDepthBuffer;
    m_TargetBuffersRenderTextureID = other.m_TargetBuffersRenderTextureID;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_StereoSeparation = other.m_StereoSeparation;
    m_StereoConvergence = other.m_StereoConvergence;
    m_TargetDisplay = other.m_TargetDisplay;
    m_RenderingPath = other.m_RenderingPath;
    memcpy(m_LayerCullDistances, other.m_LayerCullDistances, sizeof(m_LayerCullDistances));
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
}

// --- Matrices -------------------------------------------------------------------------------------

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Transform* transform = GetTransformPtr();
        const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f();
        MultiplyMatrices4x4(flip, worldToLocal, m_WorldToCameraMatrix);
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f out;
    // Only a singular matrix a script set fails: its zero inverse puts the camera at the origin with no forward,
    // which the unprojections below refuse.
    (void)Matrix4x4f::Invert(GetWorldToCameraMatrix(), out);
    return out;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::BuildImplicitProjection(float zNear, float zFar, Matrix4x4f& out) const
{
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize,
                     zNear, zFar);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, zNear, zFar);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        BuildImplicitProjection(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    if (!IsObliqueProjection(matrix))
    {
        m_NonObliqueProjectionMatrix = matrix;
        m_ImplicitNonObliqueProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitNonObliqueProjection = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyNonObliqueProjection = true;
    m_DirtyWorldToClipMatrix = true;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix)
    {
        MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::CalculateProjectionWithNear(float zNear, Matrix4x4f& out) const
{
    if (m_ImplicitNonObliqueProjection)
    {
        BuildImplicitProjection(zNear, m_FarClip, out);
        return;
    }
    const Matrix4x4f& m = m_NonObliqueProjectionMatrix;
    const float n = m_NearClip;
    const float width = 2.0f * n / m[0];
    const float height = 2.0f * n / m[5];
    const float s = zNear / n;
    const float left = s * width * ((m[8] + 1.0f) / 2.0f - 1.0f);
    const float right = s * width * (m[8] + 1.0f) / 2.0f;
    const float bottom = s * height * ((m[9] + 1.0f) / 2.0f - 1.0f);
    const float top = s * height * (m[9] + 1.0f) / 2.0f;
    out.SetFrustum(left, right, top, bottom, zNear, m_FarClip);
}

void Camera::CalculateProjectionMatrix(float zNear, float zFar, Matrix4x4f& out) const
{
    BuildImplicitProjection(zNear, zFar, out);
}

namespace
{
// The near (sign +1) or far (sign -1) plane distance of a projection without
// rotation in its upper-left block; false when the block is rotated.
bool ProjectionPlaneDistance(const Matrix4x4f& p, float sign, float& out)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && p.Get(row, column) != 0.0f)
                return false;
    const float a = p.Get(3, 0) + sign * p.Get(2, 0);
    const float b = p.Get(3, 1) + sign * p.Get(2, 1);
    const float c = p.Get(3, 2) + sign * p.Get(2, 2);
    const float d = p.Get(3, 3) + sign * p.Get(2, 3);
    const float length = std::sqrt(a * a + b * b + c * c);
    if (length == 0.0f)
        return false;
    out = sign * -d / length;
    return true;
}
}

float Camera::GetProjectionNear() const
{
    float value;
    if (m_ImplicitProjectionMatrix || !ProjectionPlaneDistance(m_ProjectionMatrix, 1.0f, value))
        return m_NearClip;
    return value;
}

float Camera::GetProjectionFar() const
{
    float value;
    if (m_ImplicitProjectionMatrix || !ProjectionPlaneDistance(m_ProjectionMatrix, -1.0f, value))
        return m_FarClip;
    return value;
}

Vector3f Camera::GetPosition() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// --- Viewport and pixel rect ----------------------------------------------------------------------

Object* Camera::GetTargetTexture() const
{
    Object* texture = DereferenceInstanceID(m_TargetTexture.GetInstanceID(), kDereferenceMainThread);
    return IsRenderTextureObject(texture) ? texture : nullptr;
}

void Camera::GetTargetSize(bool ignoreWindowOffset, float& outWidth, float& outHeight, float& outX, float& outY) const
{
    outX = outY = 0.0f;
    if (Object* texture = GetTargetTexture())
    {
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (GetTextureServices().GetRenderTextureSurfaces(*texture, color, depth))
        {
            RenderSurfaceBase* sized = color != nullptr ? color : depth;
            outWidth = static_cast<float>(sized->width);
            outHeight = static_cast<float>(sized->height);
            return;
        }
    }
    if (RenderSurfaceBase* color = GetCameraTargetColorBuffer(*this, 0))
    {
        outWidth = static_cast<float>(color->width);
        outHeight = static_cast<float>(color->height);
        return;
    }
    const Rectf window = GetCameraManagerPtr() != nullptr ? GetCameraManager().GetWindowRect() : Rectf();
    outWidth = window.width;
    outHeight = window.height;
    if (!ignoreWindowOffset)
    {
        outX = window.x;
        outY = window.y;
    }
}

Rectf Camera::GetPixelRect(bool ignoreWindowOffset) const
{
    float w, h, ox, oy;
    GetTargetSize(ignoreWindowOffset, w, h, ox, oy);
    const Rectf& v = m_NormalizedViewPortRect;
    const float x = ox + v.x * w;
    const float y = oy + v.y * h;
    const float width = v.width * w;
    const float height = v.height * h;
    Rectf out;
    out.x = std::max(x, ox);
    out.y = std::max(y, oy);
    out.width = std::max(0.0f, std::min(x + width, ox + w) - out.x);
    out.height = std::max(0.0f, std::min(y + height, oy + h) - out.y);
    return out;
}

RectInt Camera::GetPixelRectRounded() const
{
    return RoundRectToPixels(GetPixelRect(true));
}

int Camera::GetPixelWidth() const
{
    return GetPixelRectRounded().width;
}

int Camera::GetPixelHeight() const
{
    return GetPixelRectRounded().height;
}

void Camera::SetPixelRect(const Rectf& rect)
{
    float w, h, ox, oy;
    GetTargetSize(true, w, h, ox, oy);
    if (w > 0.0f && h > 0.0f)
        m_NormalizedViewPortRect = Rectf(rect.x / w, rect.y / h, rect.width / w, rect.height / h);
    else
        m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 0.00001f || v.height <= 0.00001f)
        return false;
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    if (!m_Orthographic && m_NearClip <= 0.0f)
        return false;
    const float extent = m_Orthographic ? m_OrthographicSize : m_FieldOfView;
    return std::fabs(extent) >= 0.000001f;
}

// --- Culling geometry -----------------------------------------------------------------------------

void Camera::CalculateFrustumPlanes(CameraPlane outPlanes[6], const Matrix4x4f& worldToClip, float farDistance,
                                    float& outBaseFar, bool alwaysExactNearFar) const
{
    ComputeFrustumPlanes(worldToClip, outPlanes);
    if (!m_ImplicitWorldToCameraMatrix && !alwaysExactNearFar)
    {
        outBaseFar = outPlanes[kFrustumPlaneFar].d - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f forward = -ThirdColumn(cameraToWorld);
    const float length = Magnitude(forward);
    forward = length > 0.00001f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f position = TranslationOf(cameraToWorld);
    const float along = Dot(forward, position);
    CameraPlane& nearPlane = outPlanes[kFrustumPlaneNear];
    nearPlane.a = forward.x;
    nearPlane.b = forward.y;
    nearPlane.c = forward.z;
    nearPlane.d = -along - m_NearClip;
    CameraPlane& farPlane = outPlanes[kFrustumPlaneFar];
    farPlane.a = -forward.x;
    farPlane.b = -forward.y;
    farPlane.c = -forward.z;
    farPlane.d = along + farDistance;
    outBaseFar = along;
}

int Camera::CalculateLayerCullDistances(float outDistances[kCameraLayerCount]) const
{
    if (m_LayerCullSpherical)
    {
        memcpy(outDistances, m_LayerCullDistances, sizeof(m_LayerCullDistances));
        return 2;
    }
    CameraPlane planes[kFrustumPlaneCount];
    float baseFar = 0.0f;
    CalculateFrustumPlanes(planes, GetWorldToClipMatrix(), m_FarClip, baseFar, false);
    for (int i = 0; i < kCameraLayerCount; ++i)
        outDistances[i] = baseFar + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
    return 1;
}

// --- Conversions ----------------------------------------------------------------------------------

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* outOk) const
{
    Vector3f out;
    const bool ok = ProjectToScreen(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), GetPixelRectRounded(), out);
    if (outOk != nullptr)
        *outOk = ok;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    const Vector3f screen = WorldToScreenPoint(point);
    return ScreenToViewportPoint(screen);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect(true);
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect(true);
    return Vector3f(point.x * rect.width + rect.x, point.y * rect.height + rect.y, point.z);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* outOk) const
{
    Matrix4x4f clipToWorld;
    // A singular projection or view a script set gives the zero matrix, whose w of 0 UnprojectFromScreen refuses.
    (void)Matrix4x4f::Invert(GetWorldToClipMatrix(), clipToWorld);
    Vector3f out;
    const bool ok = UnprojectFromScreen(point, GetCameraToWorldMatrix(), clipToWorld, GetPixelRectRounded(), out);
    if (outOk != nullptr)
        *outOk = ok;
    return out;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point));
}

CameraRay Camera::ScreenPointToRay(const Vector3f& point) const
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    CameraRay ray;
    ray.origin = TranslationOf(cameraToWorld);
    ray.direction = Vector3f(0.0f, 0.0f, 1.0f);
    Matrix4x4f clipToWorld;
    // A singular projection or view a script set gives the zero matrix, whose w of 0 UnprojectFromScreen refuses.
    (void)Matrix4x4f::Invert(GetWorldToClipMatrix(), clipToWorld);
    const RectInt rect = GetPixelRectRounded();
    Vector3f nearPoint;
    if (!UnprojectFromScreen(Vector3f(point.x, point.y, m_NearClip), cameraToWorld, clipToWorld, rect, nearPoint))
        return ray;
    if (m_Orthographic)
    {
        ray.origin = nearPoint;
        ray.direction = NormalizeSafe(-ThirdColumn(cameraToWorld), Vector3f(0.0f, 0.0f, 1.0f));
        return ray;
    }
    Vector3f farPoint;
    if (!UnprojectFromScreen(Vector3f(point.x, point.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, rect, farPoint))
        return ray;
    ray.origin = nearPoint;
    ray.direction = NormalizeSafe(farPoint - nearPoint, Vector3f(0.0f, 0.0f, 1.0f));
    return ray;
}

CameraRay Camera::ViewportPointToRay(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect(true);
    return ScreenPointToRay(Vector3f(point.x * rect.width + rect.x, point.y * rect.height + rect.y, point.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point) const
{
    Matrix4x4f inverse;
    // A singular projection a script set gives the zero matrix, whose w of 0 answers the point at its depth.
    (void)Matrix4x4f::Invert(GetProjectionMatrix(), inverse);
    const float zPrime = (point.z - m_NearClip) / m_FarClip;
    const Vector3f clip(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * zPrime - 1.0f);
    const float w = MatrixRowDot(inverse, 3, clip);
    if (std::fabs(w) <= 0.0000001f)
        return Vector3f(0.0f, 0.0f, point.z);
    return Vector3f(MatrixRowDot(inverse, 0, clip) / w, MatrixRowDot(inverse, 1, clip) / w, point.z);
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf rect = GetPixelRect(true);
    const Vector3f p1 = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f p2 = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(p2 - p1);
}

// --- Registration ---------------------------------------------------------------------------------

void RegisterClass_Camera()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Camera, ClassID_Behaviour, "Camera", sizeof(Camera), CameraFactory, false, false);
}

void InitializeClass_Camera()
{
    RegisterMessageHandler(ClassID_Camera, kOnTransformChanged, OnCameraTransformChanged, kMessageParameterInt);
    RegisterRenamedField("Camera", "is ortho graphic", "orthographic");
}
