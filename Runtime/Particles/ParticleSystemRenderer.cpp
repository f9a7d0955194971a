#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Geometry/TriStripper.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
Object* ParticleSystemRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ParticleSystemRenderer>(label);
}

ParticleSystem* ParticleSystemOf(const Orvix::GameObject* go)
{
    return go != nullptr ? ObjectCast<ParticleSystem>(go->QueryComponentExactClassID(ClassID_ParticleSystem)) : nullptr;
}

bool HasParticleRenderer(const Orvix::GameObject* go)
{
    return go != nullptr && go->QueryComponentExactClassID(ClassID_ParticleSystemRenderer) != nullptr;
}

// Systems on the children of `parent` that no renderer of their own draws,
// depth first in child order; a child with a renderer keeps its subtree.
void CollectChildSystemsWithoutRenderer(const Transform& parent, std::vector<const ParticleSystem*>& out)
{
    for (size_t i = 0; i < parent.GetChildrenCount(); ++i)
    {
        const Transform& child = parent.GetChild(i);
        const Orvix::GameObject* go = child.GetGameObjectPtr();
        if (go == nullptr || HasParticleRenderer(go))
            continue;
        if (const ParticleSystem* system = ParticleSystemOf(go))
            out.push_back(system);
        CollectChildSystemsWithoutRenderer(child, out);
    }
}

// A system's particle box in the frame of `frame` (position and rotation
// only): world-space systems are carried there, local ones stay as they are.
MinMaxAABB ParticleBoxInFrame(const ParticleSystem& system, const Transform* frame)
{
    const MinMaxAABB& bounds = system.GetRuntimeState().bounds;
    if (system.GetMainState().moveWithTransform || frame == nullptr)
        return bounds;
    const AABB box((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    AABB local;
    InverseTransformAABBByPositionRotation(box, frame->GetPosition(), frame->GetRotation(), local);
    return MinMaxAABB(local.GetMin(), local.GetMax());
}

float ClampUnit(float v)
{
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererParticleSystem), m_RenderMode(kParticleRenderBillboard), m_SortMode(kParticleSortNone),
      m_MaxParticleSize(0.5f), m_CameraVelocityScale(0.0f), m_VelocityScale(0.0f), m_LengthScale(2.0f), m_SortingFudge(0.0f),
      m_NormalDirection(1.0f), m_CachedMeshes(),
      m_MeshNodes{ListenerListNode(this), ListenerListNode(this), ListenerListNode(this), ListenerListNode(this)},
      m_MeshIndices{dynamic_array<uint16_t>(kMemParticles), dynamic_array<uint16_t>(kMemParticles), dynamic_array<uint16_t>(kMemParticles),
                    dynamic_array<uint16_t>(kMemParticles)},
      m_LocalBounds(), m_InScene(false), m_ChunkRefusalReported(false)
{
    // Hidden until a particle system is found beside it.
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() {}

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)
INSTANTIATE_OBJECT_TRANSFER(ParticleSystemRenderer)

void ParticleSystemRenderer::MainThreadCleanup()
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        m_MeshNodes[i].Clear();
        m_CachedMeshes[i] = nullptr;
    }
    Renderer::MainThreadCleanup();
}

void ParticleSystemRenderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Renderer::OnCreatedOrLoaded(mode);
    RefreshMeshCache();
    UpdateSceneRegistration();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    m_NormalDirection = ClampUnit(m_NormalDirection);
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    m_RenderMode = kParticleRenderBillboard;
    m_SortMode = kParticleSortNone;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    for (int i = 0; i < kMaxMeshes; ++i)
        m_Mesh[i] = PPtr<Mesh>();
    m_LocalBounds = AABB();
}

// ---- Meshes ----------------------------------------------------------------------------------

void ParticleSystemRenderer::RefreshMeshCache()
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        m_MeshNodes[i].Clear();
        m_CachedMeshes[i] = nullptr;
        m_MeshIndices[i].clear_dealloc();
    }
    int used = 0;
    for (int r = 0; r < kMaxMeshes; ++r)
    {
        Mesh* mesh = m_Mesh[r].Dereference();
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        const int slot = used++;
        m_CachedMeshes[slot] = mesh;
        // The indices come from the mesh data when the mesh holds them.
        MeshCollisionView view = {};
        if (GetRendererServices().GetMeshCollisionView(*mesh, view) && view.submeshCount >= 1 && view.submeshes != nullptr &&
            view.submeshes[0].indices != nullptr)
        {
            const MeshCollisionSubmesh& submesh = view.submeshes[0];
            if (submesh.topology == kMeshTopologyTriangles)
                m_MeshIndices[slot].assign(submesh.indices, submesh.indices + submesh.indexCount);
            else if (submesh.topology == kMeshTopologyTriangleStrip)
                StripToTriangles16(submesh.indices, static_cast<int>(submesh.indexCount), m_MeshIndices[slot]);
        }
        if (!m_MeshNodes[slot].IsLinked())
            mesh->AddObjectUser(m_MeshNodes[slot]);
    }
}

// ---- Bounds -------------------------------------------------------------------------------------

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds) { m_LocalBounds = bounds; }

AABB ParticleSystemRenderer::GetWorldBounds() const
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return m_LocalBounds;
    AABB world;
    TransformAABBByPositionRotation(m_LocalBounds, transform->GetPosition(), transform->GetRotation(), world);
    return world;
}

void ParticleSystemRenderer::ComputeBounds(const ParticleSystem& system, MinMaxAABB& out) const
{
    const Transform* frame = GetTransformPtr();
    out = ParticleBoxInFrame(system, frame);
    if (frame == nullptr)
        return;
    std::vector<const ParticleSystem*> children;
    CollectChildSystemsWithoutRenderer(*frame, children);
    for (const ParticleSystem* child : children)
    {
        const MinMaxAABB box = ParticleBoxInFrame(*child, frame);
        out.m_Min = Min(out.m_Min, box.m_Min);
        out.m_Max = Max(out.m_Max, box.m_Max);
    }
}

int ParticleSystemRenderer::CountParticlesToDraw() const
{
    const ParticleSystem* own = ParticleSystemOf(GetGameObjectPtr());
    if (own == nullptr)
        return -1;
    int64_t total = own->GetParticleCount();
    const Transform* frame = GetTransformPtr();
    if (frame != nullptr)
    {
        std::vector<const ParticleSystem*> children;
        CollectChildSystemsWithoutRenderer(*frame, children);
        for (const ParticleSystem* child : children)
            total += child->GetParticleCount();
    }
    return static_cast<int>(std::min<int64_t>(total, 0x7FFFFFFF));
}

// ---- Drawing ------------------------------------------------------------------------------------

void ParticleSystemRenderer::Render(int, const VertexInputBindings& bindings)
{
    ParticleSystem::SyncJobs();
    ParticleSystem* system = ParticleSystemOf(GetGameObjectPtr());
    const int count = CountParticlesToDraw();
    if (system == nullptr || count <= 0)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderProperties(*m_CustomProperties);
    DrawParticles(*system, bindings, nullptr, count);
}

bool ParticleSystemRenderer::GetChunk(uint32_t stride, uint32_t vertices, uint32_t indices, void** outVertices, uint16_t** outIndices)
{
    if (GetGfxDevice().AcquireDynamicVBO().GetChunk(stride, vertices, indices, kPrimitiveTriangles, outVertices, outIndices))
        return true;
    if (!m_ChunkRefusalReported)
    {
        m_ChunkRefusalReported = true;
        ErrorStringWithContext("Particles could not get geometry memory from the dynamic vertex buffer: the rest of them are not drawn "
                               "this frame.",
                               GetInstanceID());
    }
    return false;
}

void ParticleSystemRenderer::GatherParticles(ParticleSystem& system, ParticleStorage& gathered, ParticleRenderValues& values) const
{
    std::vector<const ParticleSystem*> systems(1, &system);
    if (const Transform* frame = GetTransformPtr())
        CollectChildSystemsWithoutRenderer(*frame, systems);
    size_t total = 0;
    for (const ParticleSystem* s : systems)
        total += s->GetParticles().array_size();
    const bool meshes = m_RenderMode == kParticleRenderMesh;
    if (meshes)
        gathered.SetUsesAxisOfRotation();
    gathered.array_resize(total);
    size_t offset = 0;
    for (const ParticleSystem* s : systems)
    {
        const ParticleStorage& from = s->GetParticles();
        const size_t n = from.array_size();
        const Transform* transform = s->GetTransformPtr();
        const bool local = s->GetMainState().moveWithTransform && transform != nullptr;
        const Matrix4x4f toWorld = local ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f();
        for (size_t i = 0; i < n; ++i)
        {
            const size_t o = offset + i;
            gathered.position[o] = local ? toWorld.MultiplyPoint3(from.position[i]) : from.position[i];
            gathered.velocity[o] = local ? toWorld.MultiplyVector3(from.velocity[i]) : from.velocity[i];
            gathered.animatedVelocity[o] = local ? toWorld.MultiplyVector3(from.animatedVelocity[i]) : from.animatedVelocity[i];
            gathered.rotation[o] = from.rotation[i];
            gathered.size[o] = from.size[i];
            gathered.color[o] = from.color[i];
            gathered.randomSeed[o] = from.randomSeed[i];
            gathered.lifetime[o] = from.lifetime[i];
            gathered.startLifetime[o] = from.startLifetime[i];
            if (meshes)
            {
                const Vector3f axis = from.usesAxisOfRotation ? from.axisOfRotation[i] : ParticleStorage::kDefaultAxisOfRotation;
                gathered.axisOfRotation[o] = local ? toWorld.MultiplyVector3(axis) : axis;
            }
        }
        s->ComputeRenderValues(gathered, values, offset, offset + n);
        offset += n;
    }
}

void ParticleSystemRenderer::SetupDrawParameters(ParticleSystem& system, const Matrix4x4f& view, const Matrix4x4f& particleToWorld,
                                                 bool hasSheet, ParticleDrawParameters& p) const
{
    p.renderMode = m_RenderMode;
    p.positionMatrix = view * particleToWorld;
    InvertMatrix3x4(view, p.normalMatrix);
    p.velocityScale = m_VelocityScale;
    p.lengthScale = m_LengthScale;
    p.cameraVelocityScale = m_CameraVelocityScale;
    system.GetSheetTiles(p.tilesX, p.tilesY);
    p.hasSheet = hasSheet;
    // The size limit and the camera's motion come from the camera being drawn.
    CameraManager* cameras = GetCameraManagerPtr();
    const Camera* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
    {
        const float far = camera->GetFar();
        if (camera->GetOrthographic())
        {
            p.sizeSlope = 0.0f;
            p.sizeIntercept = 2.0f * camera->GetOrthographicSize() * camera->GetAspect() * m_MaxParticleSize;
        }
        else if (far > 0.0f)
        {
            const float width = 2.0f * far * std::tan(camera->GetFov() * 0.5f * 0.017453292f) * camera->GetAspect();
            p.sizeSlope = -(width * m_MaxParticleSize) / far;
            p.sizeIntercept = 0.0f;
        }
        p.cameraVelocity = view.MultiplyVector3(camera->GetVelocity());
    }
    p.SetupAxesAndNormals(view, m_NormalDirection);
}

void ParticleSystemRenderer::DrawParticles(ParticleSystem& system, const VertexInputBindings& bindings, ParticleVertex* destination,
                                           int count)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    device.GetViewMatrix(view);
    ParticleStorage& own = system.GetParticles();
    const bool gathering = static_cast<size_t>(count) > own.array_size();
    ParticleStorage gathered;
    ParticleStorage* storage = &own;
    ParticleRenderValues values;
    Matrix4x4f particleToWorld;
    if (gathering)
    {
        GatherParticles(system, gathered, values);
        storage = &gathered;
        SortParticles(m_SortMode, view, gathered, &values);
    }
    else
    {
        if (m_RenderMode == kParticleRenderMesh)
            own.SetUsesAxisOfRotation();
        const Transform* transform = GetTransformPtr();
        if (system.GetMainState().moveWithTransform && transform != nullptr)
            particleToWorld = transform->GetLocalToWorldMatrixNoScale();
        SortParticles(m_SortMode, view * particleToWorld, own, nullptr);
        system.ComputeRenderValues(own, values, 0, own.array_size());
    }
    const size_t drawn = std::min(static_cast<size_t>(count), storage->array_size());
    if (m_RenderMode == kParticleRenderMesh)
        return; // mesh particles are not drawn by this path yet
    ParticleDrawParameters p;
    SetupDrawParameters(system, view, particleToWorld, !values.sheetPositions.empty(), p);
    if (destination != nullptr)
    {
        WriteParticleQuads(p, *storage, values, 0, drawn, destination);
        return;
    }
    ChannelLayout layout;
    BuildParticleVertexLayout(layout);
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    Matrix4x4f world;
    device.GetWorldMatrix(world);
    const Matrix4x4f identity;
    for (size_t first = 0; first < drawn;)
    {
        const size_t n = std::min(drawn - first, static_cast<size_t>(kMaxParticlesPerChunk));
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        if (!GetChunk(sizeof(ParticleVertex), static_cast<uint32_t>(n * 4), static_cast<uint32_t>(n * 6), &vertices, &indices))
            break;
        WriteParticleQuads(p, *storage, values, first, first + n, static_cast<ParticleVertex*>(vertices));
        WriteParticleQuadIndices(indices, n);
        DynamicVBO& vbo = device.AcquireDynamicVBO();
        vbo.ReleaseChunk(static_cast<uint32_t>(n * 4), static_cast<uint32_t>(n * 6));
        // The quads are in view space already.
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(identity);
        vbo.DrawChunk(bindings, declaration);
        device.SetViewMatrix(view);
        first += n;
    }
    device.SetWorldMatrix(world);
}

void ParticleSystemRenderer::SplitIntoBatches(const int* counts, int count, std::vector<int>& batchEnds)
{
    batchEnds.clear();
    int64_t total = 0;
    int i = 0;
    while (i < count)
    {
        const int n = counts[i];
        if (n < 0)
        {
            ++i;
            continue;
        }
        if (total + n < kMaxBatchParticles)
        {
            total += n;
            ++i;
        }
        else if (total > 0)
        {
            batchEnds.push_back(i); // this renderer starts the next batch
            total = 0;
        }
        else
        {
            batchEnds.push_back(i + 1); // too many for any batch: alone
            ++i;
        }
    }
    if (total > 0)
        batchEnds.push_back(count);
}

int ParticleSystemRenderer::RenderMultiple(ParticleSystemRenderer* const* renderers, int count)
{
    ParticleSystem::SyncJobs();
    if (renderers == nullptr || count <= 0)
        return 0;
    std::vector<int> counts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        counts[i] = renderers[i] != nullptr ? renderers[i]->CountParticlesToDraw() : -1;
    std::vector<int> batchEnds;
    SplitIntoBatches(counts.data(), count, batchEnds);
    return static_cast<int>(batchEnds.size());
}

// ---- Scene and culling ------------------------------------------------------------------------

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    const bool hasSystem = ParticleSystemOf(GetGameObjectPtr()) != nullptr;
    m_InScene = hasSystem;
    SetVisible(hasSystem);
}

void ParticleSystemRenderer::BecameVisible()
{
    if (ParticleSystem* system = ParticleSystemOf(GetGameObjectPtr()))
        system->RestoreFromCulling();
}

void ParticleSystemRenderer::BecameInvisible()
{
    ParticleSystem* system = ParticleSystemOf(GetGameObjectPtr());
    if (system != nullptr && m_InScene)
        system->CullIfUnseen();
}

void RegisterClass_ParticleSystemRenderer()
{
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_ParticleSystemRenderer, ClassID_Renderer, "ParticleSystemRenderer", sizeof(ParticleSystemRenderer),
                          ParticleSystemRendererFactory, false, false);
}
