#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class CameraCommandBuffers;
struct RectInt;
struct RenderSurfaceBase;
class RenderTexture;
ORVIX_PPTR_TYPE_STRING(RenderTexture)
class RenderLoop;
struct ImageFilter;
class Transform;
struct CameraCullingResults;
struct CameraPlane;
namespace Glintor { class PropertySheet; }

// A ray: origin and unit direction.
struct CameraRay
{
    Vector3f origin;
    Vector3f direction;
};

// What a script names as a colour or depth target: the render texture that
// owns the surface (0 for the screen) and the surface (null: the back buffer).
struct RenderBufferHandle
{
    int renderTextureInstanceID;
    RenderSurfaceBase* surface;
};

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepthOnly = 3,
    kCameraClearNothing = 4
};

enum RenderingPath
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
    kRenderPathDeferred = 3
};

// Bits of the render operations.
enum CameraRenderFlags
{
    kRenderFlagStandalone = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreRenderState = 8,
    kRenderFlagRenderToFinalTarget = 16,
    kRenderFlagNoCameraCallbacks = 32,
    kRenderFlagKeepIntermediateRenderers = 64
};

// Bits of a cull.
enum CameraCullFlags
{
    kCullFlagForceEvenIfCameraIsNotActive = 1, // standalone renders
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4
};

// A render's replacement shader: its instance ID (0 for none) and the tag
// that picks its subshaders (empty: every subshader qualifies).
struct ShaderReplaceData
{
    int shaderInstanceID = 0;
    EngineString tag;
};

// What a caller of Camera::CustomCull asks for.
struct CameraCullingParameters
{
    int replacementShader = 0; // instance ID; 0 for none
    const char* replacementTag = "";
    int cullFlags = kCullFlagNeedsLighting;
};

enum
{
    kMaxCameraColorTargets = 8,
    kCameraLayerCount = 32,
    kCameraEventAfterEverything = 20
};

// The points of a camera's frame at which its command buffers run (the
// scripts' CameraEvent numbers).
enum CameraCommandPoint
{
    kCommandPointBeforeGBuffer = 4,
    kCommandPointAfterGBuffer = 5,
    kCommandPointBeforeLighting = 6,
    kCommandPointAfterLighting = 7,
    kCommandPointBeforeFinalPass = 8,
    kCommandPointAfterFinalPass = 9,
    kCommandPointBeforeForwardOpaque = 10,
    kCommandPointAfterForwardOpaque = 11,
    kCommandPointBeforeSkybox = 14,
    kCommandPointAfterSkybox = 15,
    kCommandPointBeforeForwardAlpha = 16,
    kCommandPointAfterForwardAlpha = 17
};

// Class 20: the component that turns its game object's transform into a
// view of the scene. The matrices are caches: the transform-changed message
// and the setters only raise flags, the getters rebuild. While a matrix's
// implicit flag is clear the script-set value stands.
class Camera : public Behaviour
{
public:
    explicit Camera(MemLabelIdentifier label);
    ~Camera() override;

    ORVIX_DECLARE_CLASS_ID(Camera)
    void Reset() override;
    void CheckConsistency() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    DECLARE_OBJECT_SERIALIZE()

    // --- Settings ---------------------------------------------------------------------------------
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float fov);
    float GetNear() const { return m_NearClip; }
    void SetNear(float zNear);
    float GetFar() const { return m_FarClip; }
    void SetFar(float zFar);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    bool HasImplicitAspect() const { return m_ImplicitAspect; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    void SetReplacementShader(int shaderInstanceID, const char* tag);
    void ResetReplacementShader();
    int GetReplacementShader() const { return m_ReplacementShader; }
    const EngineString& GetReplacementTag() const { return m_ReplacementTag; }

    // Plain stores (no side effects).
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kCameraLayerCount]);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    bool GetIsRendering() const { return m_IsRendering; }
    bool GetUsingHDR() const { return m_UsingHDR; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }

    // The path really used and whether this frame renders HDR.
    int CalculateRenderingPath() const;
    bool CalculateUsingHDR() const;

    // Makes this camera a copy of another (transform, layer and settings;
    // not HDR, the non-oblique projection, command buffers or registration).
    void CopyFrom(const Camera& other);

    // --- Matrices ---------------------------------------------------------------------------------
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    const Matrix4x4f& GetWorldToClipMatrix() const;
    // The projection with another near plane, built from the non-oblique projection (the sky).
    void CalculateProjectionWithNear(float zNear, Matrix4x4f& out) const;
    // The camera's own perspective or orthographic projection for these planes.
    void CalculateProjectionMatrix(float zNear, float zFar, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Vector3f GetPosition() const;

    // --- Viewport and pixel rect ------------------------------------------------------------------
    Rectf GetPixelRect(bool ignoreWindowOffset = true) const;
    RectInt GetPixelRectRounded() const;
    // Width and height of the rounded pixel rect.
    int GetPixelWidth() const;
    int GetPixelHeight() const;
    void SetPixelRect(const Rectf& rect);
    void SetViewportRect(const Rectf& rect);
    bool IsValidToRender() const;
    // The window-size hook of the render manager.
    void WindowSizeHasChanged();

    // --- Culling geometry -------------------------------------------------------------------------
    // Six culling planes; outBaseFar is the distance the per-layer far planes are measured from.
    void CalculateFrustumPlanes(CameraPlane outPlanes[6], const Matrix4x4f& worldToClip, float farDistance,
                                float& outBaseFar, bool alwaysExactNearFar) const;
    // Per-layer far values (planar: a far plane's d; spherical: the distance) and
    // the mode (1 planar, 2 spherical).
    int CalculateLayerCullDistances(float outDistances[kCameraLayerCount]) const;

    // --- Conversions ------------------------------------------------------------------------------
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* outOk = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point, bool* outOk = nullptr) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point) const;
    CameraRay ScreenPointToRay(const Vector3f& point) const;
    CameraRay ViewportPointToRay(const Vector3f& point) const;
    Vector3f ViewportToCameraPoint(const Vector3f& point) const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // --- Targets and clearing ---------------------------------------------------------------------
    int GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }
    int GetTargetBuffersRenderTextureID() const { return m_TargetBuffersRenderTextureID; }
    // The target render texture when the instance ID resolves to one; null otherwise.
    Object* GetTargetTexture() const;
    void SetTargetTexture(Object* renderTexture);
    // False (after reporting) when the buffers do not fit together; the
    // previous targets stay.
    [[nodiscard]] bool SetTargetBuffers(const RenderBufferHandle* colors, int count, const RenderBufferHandle& depth);
    void SetTargetSurfaces(int textureInstanceID, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                           Object* buffersRenderTexture);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceBase* GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    Object* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    // Binds the targets of the render; true when the first colour target is the back buffer.
    bool SetActiveTargets();
    void Clear(bool onlyColor);

    // --- Render setup -----------------------------------------------------------------------------
    void SetupRender(Glintor::PropertySheet* passContext, int renderFlags);
    void SetupCurrent(Glintor::PropertySheet* passContext);
    bool NeedsRenderIntoTexture() const;
    bool CanRenderDirectlyToTargets(bool needsRenderIntoTexture) const;
    int GetTargetAntiAliasing() const;
    Rectf GetRenderTargetRect() const;
    void SetCameraShaderProps(Glintor::PropertySheet* passContext);

    // --- Rendering --------------------------------------------------------------------------------
    // Scene culling is not built: a cull runs OnPreCull and the pre-cull hook,
    // picks the replacement shader and marks the results complete.
    void Cull(CameraCullingResults& results);
    void StandaloneCull(int replacementShader, const char* replacementTag, CameraCullingResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CameraCullingResults& results);
    void Render(CameraCullingResults& results, Glintor::PropertySheet* passContext, int renderFlags);
    typedef void (*CustomRenderFunction)(Camera& camera, RenderLoop& loop, CameraCullingResults& results);
    void DoRender(CameraCullingResults& results, CustomRenderFunction customRender, int renderFlags);
    // Camera.Render and its variants: one render outside the frame's walk,
    // with a replacement shader (instance ID; 0 for none) and its tag.
    void StandaloneRender(int renderFlags, int replacementShader = 0, const char* replacementTag = "");
    // Renders the faces of faceMask (bit i: face i) into a cube map or a cube
    // render texture; false, after reporting, when it cannot.
    [[nodiscard]] bool RenderToCubemap(Object* texture, int faceMask);
    bool GetStereoEnabled() const;
    // Culls and renders once per eye (left, then right) with eye-shifted
    // view and projection matrices; the camera's own matrices come back after.
    void RenderStereo(int renderFlags);
    CameraCommandBuffers& GetCommandBuffers() { return *m_CommandBuffers; }
    const CameraCommandBuffers& GetCommandBuffers() const { return *m_CommandBuffers; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // Filters of behaviours with OnRenderImage, run in the order of their components.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);

    // The frame's temporaries go back: command buffers' targets, the render
    // loop's, the depth textures.
    void CleanupAfterRendering();

    // --- Depth textures ---------------------------------------------------------------------------
    // After culling, before the set-up for the frame: renders the depth and
    // depth-normals textures the depth-texture mode asks for, and binds them
    // as "_CameraDepthTexture" and "_CameraDepthNormalsTexture".
    void RenderDepthTextures(CameraCullingResults& results, Glintor::PropertySheet* passContext);
    // Both back to the temporary pool; the fields become null.
    void ReleaseDepthTextures();
    Object* GetDepthTexture() const { return m_DepthTexture; }
    Object* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }

    // The render manager registers and unregisters the camera through these.
    void AddToManager() override;
    void RemoveFromManager() override;

    // OnTransformChanged.
    void TransformChanged();

private:
    Transform* GetTransformPtr() const;
    void MarkProjectionDirty()
    {
        m_DirtyProjectionMatrix = true;
        m_DirtyWorldToClipMatrix = true;
    }
    void BuildImplicitProjection(float zNear, float zFar, Matrix4x4f& out) const;
    void RenderDepthTexture(CameraCullingResults& results, Glintor::PropertySheet* passContext);
    void RenderDepthNormalsTexture(CameraCullingResults& results, Glintor::PropertySheet* passContext);
    // The target's size and origin for pixel rects: render texture, first
    // colour buffer, display, then the window.
    void GetTargetSize(bool ignoreWindowOffset, float& outWidth, float& outHeight, float& outX, float& outY) const;
    bool DrawsToScreen() const;
    void ReportHDRWarnings();

    // Cached matrices (mutable: getters rebuild on demand).
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_NonObliqueProjectionMatrix;
    RenderLoop* m_RenderLoop;                  // owned
    CameraCommandBuffers* m_CommandBuffers;    // owned; 21 event lists
    PPtr<RenderTexture> m_TargetTexture;       // 0 for the screen
    RenderSurfaceBase* m_TargetColorBuffers[kMaxCameraColorTargets]; // [0] the back buffer for a screen camera
    int m_TargetColorBufferCount;              // 1 to 8
    RenderSurfaceBase* m_TargetDepthBuffer;
    int m_TargetBuffersRenderTextureID;        // owner of the first SetTargetBuffers colour buffer; 0 for the screen
    Object* m_CurrentTargetTexture;            // rendered into this frame; null for the buffers/screen
    uint32_t m_TargetDisplay;
    int m_ReplacementShader;                   // instance ID, 0 for none
    EngineString m_ReplacementTag;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;            // (0, 0, 0, 0) until Reset
    BitField m_CullingMask;
    uint32_t m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_FieldOfView;
    float m_NearClip;
    float m_FarClip;
    int m_RenderingPath;
    float m_LayerCullDistances[kCameraLayerCount];
    float m_Aspect;
    int m_TransparencySortMode;
    int m_DepthTextureMode;
    Object* m_DepthTexture;        // temporary; only between RenderDepthTextures and the frame's clean-up
    Object* m_DepthNormalsTexture; // the same
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    mutable bool m_DirtyNonObliqueProjection;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitNonObliqueProjection;
    bool m_ImplicitAspect;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_UsingHDR;
    bool m_IsRendering;
    bool m_IsCulling;
    bool m_ClearStencilAfterLightingPass;
    float m_StereoSeparation;
    float m_StereoConvergence;
};

// The renderer scene's and the lights' share of a cull, made by the area
// that owns the renderer scene (it comes after the cameras) and kept in the
// camera's results record.
struct CameraSceneCullOutput;
// Runs while the camera culls; returns the output to keep (it may reuse the given one).
typedef CameraSceneCullOutput* (*CameraSceneCullFunction)(Camera& camera, int cullFlags, CameraSceneCullOutput* reuse);
typedef void (*CameraSceneCullRelease)(CameraSceneCullOutput* output);
// Null functions: culls decide only what the render needs of the camera.
EngineHookSlot<CameraSceneCullFunction>& GetCameraSceneCullHook();
EngineHookSlot<CameraSceneCullRelease>& GetCameraSceneCullReleaseHook();

// One camera's culling output: whether the cull completed, what it decided
// for the render, and the scene's share (visible renderers, lights).
struct CameraCullingResults
{
    CameraCullingResults() = default;
    ~CameraCullingResults();
    CameraCullingResults(const CameraCullingResults&) = delete;
    CameraCullingResults& operator=(const CameraCullingResults&) = delete;

    bool isValid = false;
    int renderingPath = kRenderPathForward;
    ShaderReplaceData shaderReplace;
    CameraSceneCullOutput* sceneOutput = nullptr; // null until a scene cull ran
};

// One eye's matrices (0 left, 1 right): the view shifted by half the
// separation along x (element 12), the projection skewed so that the two
// eyes meet at the convergence distance (element 8).
void CalculateStereoEyeMatrices(int eye, float separation, float convergence, float aspect, float fieldOfView,
                                const Matrix4x4f& view, const Matrix4x4f& projection, Matrix4x4f& outView,
                                Matrix4x4f& outProjection);

// Whether the object is a render texture (class 84 or derived).
bool IsRenderTextureObject(const Object* object);

void RegisterClass_Camera();
// The OnTransformChanged handler and the former field name.
void InitializeClass_Camera();

// The shader keywords a camera's render setup switches. There is no shader
// keyword set yet: the pass context's bits for them live here.
enum CameraKeyword
{
    kCameraKeywordSoftParticles = 0, // "SOFTPARTICLES_ON"
    kCameraKeywordHDR,               // "ORVIX_HDR_ON"
    kCameraKeywordColorSpaceGamma,   // "ORVIX_COLORSPACE_GAMMA"
    kCameraKeywordCount
};
const char* GetCameraKeywordName(CameraKeyword keyword);
bool IsCameraKeywordEnabled(CameraKeyword keyword);
void SetCameraKeywordEnabled(CameraKeyword keyword, bool enabled);
