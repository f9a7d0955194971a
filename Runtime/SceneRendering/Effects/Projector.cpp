/*
 * Draws a material over the renderers that a box-shaped or perspective frustum touches.
 * AddToManager hands the projector to the camera manager with a queue taken from its material, and
 * the manager later calls RenderRenderable. That call builds the frustum matrices from the clip
 * planes and the transform, tests the camera's visible nodes against them, and renders each
 * receiver again with every pass of the material. The matrices divide by the far plane and by the
 * near-far range, which is why CheckConsistency keeps the two planes apart.
 */
#include "Runtime/SceneRendering/Effects/Projector.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The frustum fields and the material carry this node flag.
const uint32_t kProjectorMetaFlag = 0x800;
// Opaque receivers draw first: a projector of the opaque queue draws after them.
const int kProjectorOpaqueQueue = 2000;
// Also the queue of a projector that has no material.
const int kProjectorQueue = 2501;
// The shader matrices, by their index among the built-in matrices.
const int kShaderMatProjector = 9;
const int kShaderMatProjectorDistance = 10;
const int kShaderMatProjectorClip = 11;

Object* ProjectorFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Projector>(label);
}

// A magnitude below 1e-8 becomes 1e-8 with the value's sign (0 becomes +1e-8).
float AwayFromZero(float value)
{
    const float kTiny = 1e-8f;
    // NaN fails this comparison as well and comes out as +1e-8.
    if (std::fabs(value) >= kTiny)
        return value;
    return value < 0.0f ? -kTiny : kTiny;
}

Matrix4x4f ScaleMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f TranslateMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Identity with its first row (0, 0, 1, 0): x takes the z coordinate.
Matrix4x4f ZToX()
{
    // A new matrix starts as the identity, so only the two cells that differ are written.
    Matrix4x4f m;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}
}

// The same defaults as in Reset, so a new projector is usable before anything is loaded.
Projector::Projector(MemLabelIdentifier label)
    : Behaviour(label), m_NearClipPlane(0.1f), m_FarClipPlane(100.0f), m_FieldOfView(60.0f), m_AspectRatio(1.0f),
      m_Orthographic(false), m_OrthographicSize(10.0f), m_IgnoreLayers(0u)
{
}

Projector::~Projector() {}

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // The order of the calls below is the order of the stored fields, so moving one changes the
    // stored layout.
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kProjectorMetaFlag);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kProjectorMetaFlag);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", kProjectorMetaFlag);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // The bool takes one byte; the padding puts the next float back on its boundary.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<Material>", kProjectorMetaFlag);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)
INSTANTIATE_OBJECT_TRANSFER(Projector)

void Projector::Reset()
{
    Behaviour::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    // m_Material is not touched and keeps its reference.
    m_IgnoreLayers.m_Bits = 0;
}

// Repairs values that would make the projection degenerate.
void Projector::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_Orthographic)
    {
        // The far plane may lie on either side here, and the correction keeps its side: near 5 and
        // far 4.995 give far 4.99, while near 5 and far 5 give 5.01.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // Perspective needs a positive near plane. It is clamped first because the far plane is
        // measured from it: near -3 and far 0 become 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, 0.01f);
        if (m_FarClipPlane < m_NearClipPlane + 0.01f)
            m_FarClipPlane = m_NearClipPlane + 0.01f;
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

// Callers must expect null: GetRenderQueue then falls back to 2501 and RenderRenderable draws
// nothing.
Orvix::Material* Projector::GetMaterial() const
{
    return ObjectCast<Orvix::Material>(m_Material.Dereference());
}

int Projector::GetRenderQueue() const
{
    const Orvix::Material* material = GetMaterial();
    if (material == nullptr)
        return kProjectorQueue;
    const int queue = material->GetRenderQueue();
    // Only exactly 2000 is moved; a material at 3000 keeps 3000.
    return queue == kProjectorOpaqueQueue ? kProjectorQueue : queue;
}

void Projector::AddToManager()
{
    CameraManager& manager = GetCameraManager();
    // Removing first keeps a repeated call from registering the projector twice. The queue is read
    // at this moment, and SetMaterial alone does not register again.
    manager.RemoveRenderable(*this);
    manager.AddRenderable(*this, GetRenderQueue());
}

void Projector::RemoveFromManager()
{
    // The manager may already be gone, and then there is nothing to leave.
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->RemoveRenderable(*this);
}

// Products apply from right to left: world to local space first, then the scales and the
// projection.
void Projector::CalculateProjectorData(ProjectorData& out) const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        const float h = m_OrthographicSize, w = m_OrthographicSize * m_AspectRatio;
        projection.SetOrtho(-w, w, -h, h, m_NearClipPlane, m_FarClipPlane);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    const Transform* t = GetTransformPtr();
    // Without scale: the transform's scale does not change the frustum.
    const Matrix4x4f w = t != nullptr ? t->GetWorldToLocalMatrixNoScale() : Matrix4x4f();
    // The transform looks along +z but the projection along -z, so z is mirrored between them.
    const Matrix4x4f flip = ScaleMatrix(1.0f, 1.0f, -1.0f);
    const Matrix4x4f half = ScaleMatrix(0.5f, 0.5f, 1.0f);
    const Matrix4x4f bias = TranslateMatrix(0.5f, 0.5f, 0.0f);
    // Halving x and y before the projection and adding half of w after it maps the frustum's edges
    // to 0 and 1: an edge at -1 gives -0.5 + 0.5 = 0, one at +1 gives 1.
    out.projectorMatrix = bias * projection * flip * half * w;
    const float invFar = 1.0f / m_FarClipPlane;
    // With a far plane of 100, a point 25 units ahead gets x = 0.25.
    out.distanceMatrix = ZToX() * ScaleMatrix(invFar, invFar, invFar) * w;
    const float invRange = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    // The near distance is subtracted before scaling: with planes 0.1 and 100, a depth of 50.05
    // gives 49.95 / 99.9 = 0.5.
    out.clipMatrix = ZToX() * ScaleMatrix(invRange, invRange, invRange) *
                     TranslateMatrix(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane) * w;
    out.worldToClip = projection * flip * w;
}

void Projector::RenderRenderable(CameraCullingResults& cullResults, Glintor::PropertySheet*)
{
    Orvix::Material* material = GetMaterial();
    const Camera* camera = GetCameraManager().GetCurrentCamera();
    const Orvix::GameObject* go = GetGameObjectPtr();
    // Every early exit comes before the device state is touched. The culling mask is tested
    // against the projector's own layer, and a camera rendering with a replacement shader gets no
    // projectors.
    if (material == nullptr || cullResults.shaderReplace.shaderInstanceID != 0 || camera == nullptr || go == nullptr ||
        (camera->GetCullingMask() & go->GetLayerMask()) == 0 || cullResults.sceneOutput == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f savedView, savedWorld;
    device.GetViewMatrix(savedView);
    device.GetWorldMatrix(savedWorld);

    ProjectorData data;
    CalculateProjectorData(data);
    CameraPlane planes[kFrustumPlaneCount];
    // Built from a world-space matrix, so the planes compare directly with the nodes' world
    // bounds.
    ComputeFrustumPlanes(data.worldToClip, planes);
    const int passCount = material->GetPassCount();
    const int subShader = material->GetActiveSubShaderIndex();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    for (const VisibleRenderNode& node : cullResults.sceneOutput->scene.nodes)
    {
        BaseRenderer* renderer = node.renderer != nullptr ? node.renderer->GetSceneRenderer() : nullptr;
        // The layer range is tested before the shift, since shifting a 32-bit value by 32 or more
        // is undefined. Layer 4 tests bit 0x10 of the ignore mask.
        if (renderer == nullptr || !IsBoxInsidePlanes(node.worldBounds, planes, kFrustumPlaneCount) ||
            node.layer < 0 || node.layer >= 32 || (m_IgnoreLayers.m_Bits & (1u << node.layer)) != 0)
            continue;
        const Matrix4x4f& world = renderer->GetWorldMatrix();
        // Each matrix is combined with the receiver's world matrix so that the shader can apply it
        // to object-space positions; they must be set again for every receiver.
        params.SetMatrix(kShaderMatProjector, data.projectorMatrix * world);
        params.SetMatrix(kShaderMatProjectorDistance, data.distanceMatrix * world);
        params.SetMatrix(kShaderMatProjectorClip, data.clipMatrix * world);
        device.SetWorldMatrixAndWinding(world, renderer->GetTransformType());
        for (int pass = 0; pass < passCount; ++pass)
        {
            const VertexInputBindings* bindings = material->SetPass(pass, Glintor::GetGlobalShaderState(), subShader);
            // A pass that yields no bindings is skipped and the remaining passes still draw.
            if (bindings == nullptr)
                continue;
            // Each pass draws every slot, so two passes over a receiver with three materials make
            // up to six draws. A slot is left out when its own shader ignores projectors; a slot
            // without a material is still drawn.
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                const Orvix::Material* own = renderer->GetMaterial(slot).Dereference();
                const Glintor::RuntimeShader* shader = own != nullptr ? own->GetRuntimeShader(false) : nullptr;
                if (shader != nullptr && shader->m_IgnoreProjector)
                    continue;
                renderer->Render(renderer->GetSubsetIndex(slot), *bindings);
            }
        }
    }
    // Puts back the matrices saved above, as the loop leaves the last receiver's world matrix set.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrixAndWinding(savedWorld, 0);
}

void RegisterClass_Projector()
{
    // The base class needs its record before a class can be registered under it.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Projector, ClassID_Behaviour, "Projector", sizeof(Projector), &ProjectorFactory, false,
                          true);
}
