/*
 * Draws the particles of the system on the same game object, plus those of child systems without a
 * renderer, as quads or meshes written into chunks of the dynamic vertex buffer. A draw first
 * waits for the particle jobs, then counts, optionally gathers, sorts and writes. Several
 * renderers can share one chunk, because each fills or zeroes the quads it was counted for, so the
 * count and the drawing must agree. Mesh drawing reads triangle lists cached from the mesh
 * references. The remaining code keeps bounds and visibility current and passes visibility changes
 * on to the system's culling.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Geometry/TriStripper.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* ParticleSystemRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<ParticleSystemRenderer>(label);
}

ParticleSystem* ParticleSystemOf(const Orvix::GameObject* go)
{
    // The look-up accepts a null game object and asks for the exact class, so callers only need to
    // test the result for null.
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
        // Skipping here also skips the recursion below, so a renderer further down collects its
        // own descendants and no particle is drawn twice. A child without a game object ends its
        // branch in the same way.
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
    // The box is converted from minimum and maximum to centre and half size for the transform. For
    // example, a minimum of 2 and a maximum of 6 on one axis give centre 4 and extent 2.
    const AABB box((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    AABB local;
    InverseTransformAABBByPositionRotation(box, frame->GetPosition(), frame->GetRotation(), local);
    return MinMaxAABB(local.GetMin(), local.GetMax());
}

// Limits v to the range 0 to 1. The negated comparison also sends NaN to 0, because every ordered
// comparison with NaN is false.
float ClampUnit(float v)
{
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}
}

// The starting values are the same ones Reset restores; change both together. The mesh list nodes
// are built with this renderer as their owner, one per mesh slot.
ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererParticleSystem), m_RenderMode(kParticleRenderBillboard), m_SortMode(kParticleSortNone),
      m_MaxParticleSize(0.5f), m_CameraVelocityScale(0.0f), m_VelocityScale(0.0f), m_LengthScale(2.0f), m_SortingFudge(0.0f),
      m_NormalDirection(1.0f), m_LocalBounds(), m_CachedMeshes(),
      m_MeshNodes{ListenerListNode(this), ListenerListNode(this), ListenerListNode(this), ListenerListNode(this)},
      m_MeshIndices{dynamic_array<uint16_t>(kMemParticles), dynamic_array<uint16_t>(kMemParticles), dynamic_array<uint16_t>(kMemParticles),
                    dynamic_array<uint16_t>(kMemParticles)},
      m_InScene(false), m_ChunkRefusalReported(false)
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
    // The first mesh is stored under a name without a number and the others under 1 to 3. These
    // strings identify the stored data, so renaming one would lose the value in existing assets.
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
    // Loaded values may be out of range, so they are clamped only when reading; writing leaves the
    // members as they are.
    if (transfer.IsReading())
        ClampSettings();
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)
INSTANTIATE_OBJECT_TRANSFER(ParticleSystemRenderer)

void ParticleSystemRenderer::MainThreadCleanup()
{
    // The nodes leave the meshes' user lists before the base class cleans up, so no mesh keeps a
    // link to a renderer that is going away.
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
    // The mesh references are filled in by the transfer, so the cache derived from them is rebuilt
    // here, after the base class has finished its own part.
    RefreshMeshCache();
    UpdateSceneRegistration();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    ClampSettings();
}

void ParticleSystemRenderer::ClampSettings()
{
    // Written as a negated test so that NaN becomes 0 along with the negative values; there is no
    // upper limit.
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
    SetDirty();
}

// ---- Meshes ----------------------------------------------------------------------------------

void ParticleSystemRenderer::RefreshMeshCache()
{
    // All slots are emptied before any is filled. Meshes are packed to the front below, so a slot
    // may receive a different mesh than before, and its old link and indices must not survive.
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        m_MeshNodes[i].Clear();
        m_CachedMeshes[i] = nullptr;
        m_MeshIndices[i].clear_dealloc();
    }
    // Usable meshes are packed without gaps: with references {none, A, none, B}, A takes slot 0
    // and B slot 1. The slot number is therefore not the index of the reference.
    int used = 0;
    for (int r = 0; r < kMaxMeshes; ++r)
    {
        Mesh* mesh = m_Mesh[r].Dereference();
        // Only meshes with exactly one submesh are used, as the cache keeps a single index list
        // per mesh.
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        // The slot is taken before the topology is known. A mesh of another topology keeps its
        // slot with an empty index list, and DrawMeshParticles passes over it.
        const int slot = used++;
        m_CachedMeshes[slot] = mesh;
        // Submesh 0 as a triangle list (strips unrolled); other primitives give none.
        const SubMesh& submesh = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshIndexPointer(0);
        if (indices != nullptr && submesh.topology == kMeshTopologyTriangles)
            m_MeshIndices[slot].assign(indices, indices + submesh.indexCount);
        else if (indices != nullptr && submesh.topology == kMeshTopologyTriangleStrip)
            StripToTriangles16(indices, static_cast<int>(submesh.indexCount), m_MeshIndices[slot]);
        // Linking to the mesh's user list lets the mesh reach this renderer through the node. The
        // test keeps a node from being inserted twice.
        if (!m_MeshNodes[slot].IsLinked())
            mesh->AddObjectUser(m_MeshNodes[slot]);
    }
}

// ---- Bounds -------------------------------------------------------------------------------------

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    // Every write that changes the bounds marks them, so bounds the same to
    // the bit are already what the scene has or will read: a steady system
    // costs its renderer's scene entry nothing each frame.
    if (std::memcmp(&bounds, &m_LocalBounds, sizeof(AABB)) == 0)
        return;
    // Reached only when some bit differs. Because the comparison is bitwise, 0.0 and -0.0 count as
    // a change, which costs one extra update and nothing else.
    m_LocalBounds = bounds;
    SetDirty();
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    // The base class runs first and the world box is then written over its result. Only position
    // and rotation are applied, matching the scale-free matrix the particles are drawn with.
    Renderer::UpdateTransformInfo();
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        m_WorldAABB = m_LocalAABB;
    else
        TransformAABBByPositionRotation(m_LocalAABB, transform->GetPosition(), transform->GetRotation(), m_WorldAABB);
}

void ParticleSystemRenderer::ComputeBounds(const ParticleSystem& system, const Transform* frame, MinMaxAABB& out) const
{
    // Starts with the system's own box and grows it by the box of each child system this renderer
    // draws too. Without a frame there are no children to search, so the own box is the whole
    // result.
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
    // The result is -1 without a particle system and 0 for a system with no particles. Callers
    // skip both, but SplitIntoBatches treats only negative counts as renderers to step over.
    const ParticleSystem* own = ParticleSystemOf(GetGameObjectPtr());
    if (own == nullptr)
        return -1;
    // Summed in 64 bits and capped at the largest int, so many large child systems cannot wrap to
    // a negative count, which would read as "no system".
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
    // The jobs write the particle arrays, so they have to be finished before anything is counted
    // or read.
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
    // The flag makes the message appear once for this renderer instead of on each refused chunk;
    // the false result still tells the caller to stop drawing.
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
    // The own system comes first and the children follow from the same search CountParticlesToDraw
    // uses, so the gathered total equals the count the caller was given.
    std::vector<const ParticleSystem*> systems(1, &system);
    if (const Transform* frame = GetTransformPtr())
        CollectChildSystemsWithoutRenderer(*frame, systems);
    size_t total = 0;
    for (const ParticleSystem* s : systems)
        total += s->GetParticles().array_size();
    const bool meshes = m_RenderMode == kParticleRenderMesh;
    // The axis array is wanted only for meshes. It is switched on before the resize so that it
    // gets its length together with the others, since the loop below writes to it.
    if (meshes)
        gathered.SetUsesAxisOfRotation();
    gathered.array_resize(total);
    size_t offset = 0;
    for (const ParticleSystem* s : systems)
    {
        const ParticleStorage& from = s->GetParticles();
        const size_t n = from.array_size();
        const Transform* transform = s->GetTransformPtr();
        // Systems that move with their transform hold local positions, and each has its own
        // transform. Everything is brought to world space so that one matrix serves the whole
        // gathered storage.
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
                // A system that keeps no axes has no array to read, so its particles take the
                // default axis, which is then rotated like a stored one.
                const Vector3f axis = from.usesAxisOfRotation ? from.axisOfRotation[i] : ParticleStorage::kDefaultAxisOfRotation;
                gathered.axisOfRotation[o] = local ? toWorld.MultiplyVector3(axis) : axis;
            }
        }
        // Each system evaluates its own modules over just its range. With 10 own particles and 5
        // from a child, the calls cover [0, 10) and [10, 15). This has to happen before sorting
        // mixes the ranges.
        s->ComputeRenderValues(gathered, values, offset, offset + n);
        offset += n;
    }
}

void ParticleSystemRenderer::SetupDrawParameters(ParticleSystem& system, const Matrix4x4f& view, const Matrix4x4f& particleToWorld,
                                                 bool hasSheet, ParticleDrawParameters& p) const
{
    p.renderMode = m_RenderMode;
    // Takes particle positions straight to view space, which is why DrawQuadChunk draws the quads
    // with identity matrices.
    p.positionMatrix = view * particleToWorld;
    // A singular view draws nothing; its zero normal matrix is never seen.
    (void)InvertMatrix3x4(view, p.normalMatrix);
    p.velocityScale = m_VelocityScale;
    p.lengthScale = m_LengthScale;
    p.cameraVelocityScale = m_CameraVelocityScale;
    system.GetSheetTiles(p.tilesX, p.tilesY);
    p.hasSheet = hasSheet;
    // The size limit and the camera's motion come from the camera being drawn.
    CameraManager* cameras = GetCameraManagerPtr();
    const Camera* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    // Without a current camera the size limit and camera velocity keep the values the parameter
    // structure was constructed with.
    if (camera != nullptr)
    {
        CameraParticleSizeLimit(*camera, m_MaxParticleSize, p.sizeSlope, p.sizeIntercept);
        p.cameraVelocity = view.MultiplyVector3(camera->GetVelocity());
    }
    p.SetupAxesAndNormals(view, m_NormalDirection);
}

// Draws `count` particles, the number CountParticlesToDraw returned. With a null destination it
// gets and draws its own chunks. Otherwise it only writes quads at `destination`, which must have
// room for count * 4 vertices, and the caller draws them. Mesh mode takes its own chunks and
// ignores `destination`, so a mesh renderer must not be given a share of a common chunk.
void ParticleSystemRenderer::DrawParticles(ParticleSystem& system, const VertexInputBindings& bindings, ParticleVertex* destination,
                                           int count)
{
    // Any other mode draws nothing; in a shared chunk its quads stay collapsed.
    if (m_RenderMode < kParticleRenderBillboard || m_RenderMode > kParticleRenderMesh)
    {
        if (destination != nullptr)
            std::memset(static_cast<void*>(destination), 0, static_cast<size_t>(count) * 4 * sizeof(ParticleVertex));
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    device.GetViewMatrix(view);
    ParticleStorage& own = system.GetParticles();
    // The count includes child systems, so it exceeds the own size exactly when children have
    // particles: 10 own and 5 from children give 15 > 10. Otherwise the copy is avoided and the
    // system's storage is used directly.
    const bool gathering = static_cast<size_t>(count) > own.array_size();
    ParticleStorage gathered;
    ParticleStorage* storage = &own;
    ParticleRenderValues values;
    Matrix4x4f particleToWorld;
    if (gathering)
    {
        GatherParticles(system, gathered, values);
        storage = &gathered;
        // Gathered positions are already in world space, so the view matrix alone gives the depth.
        // The render values were computed per system beforehand and must be swapped along with the
        // particles.
        SortParticles(m_SortMode, view, gathered, &values);
    }
    else
    {
        if (m_RenderMode == kParticleRenderMesh)
            own.SetUsesAxisOfRotation();
        const Transform* transform = GetTransformPtr();
        if (system.GetMainState().moveWithTransform && transform != nullptr)
            particleToWorld = transform->GetLocalToWorldMatrixNoScale();
        // This sorts the system's own storage in place, with its positions still in particle
        // space. The render values are computed afterwards from the sorted order, so there are
        // none to swap yet.
        SortParticles(m_SortMode, view * particleToWorld, own, nullptr);
        system.ComputeRenderValues(own, values, 0, own.array_size());
    }
    // Guards the loops against a count larger than the storage; the difference is zeroed below
    // when the chunk is shared.
    const size_t drawn = std::min(static_cast<size_t>(count), storage->array_size());
    if (m_RenderMode == kParticleRenderMesh)
    {
        DrawMeshParticles(*storage, values, drawn, view, particleToWorld, bindings);
        return;
    }
    ParticleDrawParameters p;
    SetupDrawParameters(system, view, particleToWorld, !values.sheetPositions.empty(), p);
    if (destination != nullptr)
    {
        // The shared chunk holds `count` quads: any not written stay collapsed.
        WriteParticleQuads(p, *storage, values, 0, drawn, destination);
        // The caller's index list covers all `count` quads. If 15 were reserved and 12 written,
        // the last 3 * 4 vertices would otherwise hold whatever was in the buffer and appear as
        // stray geometry.
        std::memset(static_cast<void*>(destination + drawn * 4), 0, (static_cast<size_t>(count) - drawn) * 4 * sizeof(ParticleVertex));
        return;
    }
    for (size_t first = 0; first < drawn;)
    {
        // Each chunk holds at most kMaxParticlesPerChunk quads with 4 vertices and 6 indices
        // apiece. The indices are written for n quads and start again with every chunk.
        const size_t n = std::min(drawn - first, static_cast<size_t>(kMaxParticlesPerChunk));
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        if (!GetChunk(sizeof(ParticleVertex), static_cast<uint32_t>(n * 4), static_cast<uint32_t>(n * 6), &vertices, &indices))
            break;
        WriteParticleQuads(p, *storage, values, first, first + n, static_cast<ParticleVertex*>(vertices));
        WriteParticleQuadIndices(indices, n);
        DrawQuadChunk(n, view, bindings);
        first += n;
    }
}

void ParticleSystemRenderer::DrawQuadChunk(size_t quads, const Matrix4x4f& view, const VertexInputBindings& bindings)
{
    GfxDevice& device = GetGfxDevice();
    ChannelLayout layout;
    BuildParticleVertexLayout(layout);
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    // The world matrix is read from the device so that it can be put back after the draw; the view
    // matrix to restore comes from the caller.
    Matrix4x4f world;
    device.GetWorldMatrix(world);
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    // The chunk is handed back with the counts actually written before it can be drawn.
    vbo.ReleaseChunk(static_cast<uint32_t>(quads * 4), static_cast<uint32_t>(quads * 6));
    const Matrix4x4f identity;
    // The vertices are already in view space, so both matrices must be identity during the draw or
    // the transform would be applied twice.
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    vbo.DrawChunk(bindings, declaration);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

namespace
{
// The vertex a mesh particle batch writes: position and colour always, the
// rest as the pass needs and the cached meshes have.
struct MeshParticleLayout
{
    ChannelLayout layout;
    uint32_t stride;
    bool normals;
    bool tangents;
    int texCount;
    int texDims[4];
};

// Appends a channel at the current end of the vertex and grows the stride, so the order of calls
// is the order in memory. Byte components take 1 byte and the others 4.
void AddChannel(MeshParticleLayout& out, int channel, int format, int dimension)
{
    out.layout.channels[channel] = ChannelInfo{0, static_cast<uint8_t>(out.stride), static_cast<uint8_t>(format), static_cast<uint8_t>(dimension)};
    out.stride += static_cast<uint32_t>(dimension * (format == kChannelFormatByte ? 1 : 4));
}

void BuildMeshParticleLayout(uint32_t passChannels, const BatchVertexSource* sources, int meshCount, MeshParticleLayout& out)
{
    // The stride is accumulated and the texture dimensions are maxima, so both have to start at
    // zero.
    std::memset(&out, 0, sizeof(out));
    // Requesting tangents also brings in normals, even if the pass did not list them.
    out.tangents = (passChannels & (1u << kShaderChannelTangent)) != 0;
    out.normals = out.tangents || (passChannels & (1u << kShaderChannelNormal)) != 0;
    for (int t = 0; t < 4; ++t)
    {
        if ((passChannels & (1u << (kShaderChannelTexCoord0 + t))) == 0)
            continue;
        for (int m = 0; m < meshCount; ++m)
        {
            const ChannelInfo& channel = sources[m].layout.channels[kShaderChannelTexCoord0 + t];
            if (channel.IsValid())
            {
                // The count reaches up to the highest set found, and gaps below it get one float.
                // If the pass asks for sets 0 and 1 and the meshes have only set 1 with two
                // floats, texCount is 2 and the dimensions are 1 and 2. With position and colour
                // the stride is 12 + 4 + 4 + 8 = 28 bytes.
                out.texCount = t + 1;
                out.texDims[t] = std::max<int>(out.texDims[t], channel.dimension);
            }
        }
    }
    AddChannel(out, kShaderChannelVertex, kChannelFormatFloat, 3);
    if (out.normals)
        AddChannel(out, kShaderChannelNormal, kChannelFormatFloat, 3);
    AddChannel(out, kShaderChannelColor, kChannelFormatByte, 4);
    for (int t = 0; t < out.texCount; ++t)
        AddChannel(out, kShaderChannelTexCoord0 + t, kChannelFormatFloat, std::max(out.texDims[t], 1));
    if (out.tangents)
        AddChannel(out, kShaderChannelTangent, kChannelFormatFloat, 4);
}

// Up to four float components of a channel of vertex v; zeros where the mesh
// lacks the channel or stores it in a form other than floats.
void ReadFloats(const BatchVertexSource& source, int channel, uint32_t v, float* out, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = 0.0f;
    const ChannelInfo& info = source.layout.channels[channel];
    if (!info.IsValid() || info.format != kChannelFormatFloat || source.streams[info.stream] == nullptr)
        return;
    const uint8_t* at = source.streams[info.stream] + size_t(v) * source.strides[info.stream] + info.offset;
    // Copies no more than the mesh stores, so a two-component texture coordinate read as four
    // leaves the last two at zero.
    std::memcpy(out, at, sizeof(float) * std::min<int>(count, info.dimension));
}

ColorRGBA32 ReadColor(const BatchVertexSource& source, uint32_t v)
{
    const ChannelInfo& info = source.layout.channels[kShaderChannelColor];
    // A mesh without colours counts as white, which leaves the particle's colour unchanged in
    // Modulate.
    if (!info.IsValid() || source.streams[info.stream] == nullptr)
        return ColorRGBA32(255, 255, 255, 255);
    const uint8_t* at = source.streams[info.stream] + size_t(v) * source.strides[info.stream] + info.offset;
    if (info.format == kChannelFormatByte && info.dimension == 4)
        return ColorRGBA32(at[0], at[1], at[2], at[3]);
    // Components the mesh does not store stay at 1, so a three-float colour is opaque. A format
    // that is neither four bytes nor floats gives white.
    float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (info.format == kChannelFormatFloat)
        std::memcpy(c, at, sizeof(float) * std::min<int>(4, info.dimension));
    return ColorRGBA32::FromColor(ColorRGBAf(c[0], c[1], c[2], c[3]));
}

uint8_t Modulate(uint8_t mesh, uint8_t particle)
{
    // Adding 1 makes 255 an exact identity without a division: 256 * 200 >> 8 is 200. A mesh value
    // of 127 gives 128 * 200 >> 8 = 100, and 0 gives 0.
    return static_cast<uint8_t>(((uint32_t(mesh) + 1) * particle) >> 8);
}

void WriteFloats(uint8_t* vertex, const ChannelInfo& info, const float* values)
{
    // The channel decides how many floats are copied, so `values` must hold at least
    // info.dimension of them.
    std::memcpy(vertex + info.offset, values, sizeof(float) * info.dimension);
}
}

// Writes each particle as a transformed copy of one of the cached meshes and draws the copies in
// as few batches as the limits allow. The vertices stay in particle space, and the matrices are
// applied by the device.
void ParticleSystemRenderer::DrawMeshParticles(const ParticleStorage& storage, const ParticleRenderValues& values, size_t count,
                                               const Matrix4x4f& view, const Matrix4x4f& particleToWorld,
                                               const VertexInputBindings& bindings)
{
    int meshCount = 0;
    BatchVertexSource sources[kMaxMeshes];
    uint32_t vertexCounts[kMaxMeshes];
    const dynamic_array<uint16_t>* indexLists[kMaxMeshes];
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        Mesh* mesh = GetCachedMesh(i);
        const uint16_t* unused = nullptr;
        // The source is written to the next free entry, but the entry counts only once meshCount
        // advances. A mesh rejected here or below is simply overwritten by the next one.
        if (mesh == nullptr || GetCachedMeshIndices(i).empty() || !mesh->GetBatchSource(0, sources[meshCount], unused))
            continue;
        const dynamic_array<uint16_t>& cached = GetCachedMeshIndices(i);
        // A mesh edited since the cache was built may have fewer vertices
        // than its cached triangles name: it is not drawn from them.
        const uint32_t vertexCount = static_cast<uint32_t>(mesh->GetVertexCount());
        if (*std::max_element(cached.begin(), cached.end()) >= vertexCount)
            continue;
        vertexCounts[meshCount] = vertexCount;
        indexLists[meshCount] = &GetCachedMeshIndices(i);
        ++meshCount;
    }
    if (meshCount == 0 || count == 0)
        return;
    MeshParticleLayout layout;
    BuildMeshParticleLayout(bindings.channelMask, sources, meshCount, layout);
    GfxDevice& device = GetGfxDevice();
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout.layout);
    // The meshes are chosen before batching because the size of a batch depends on which meshes
    // its particles use. Only the seed and the number of usable meshes go into the choice, not the
    // particle's place in the sorted order.
    std::vector<int> choice(count);
    for (size_t i = 0; i < count; ++i)
        choice[i] = ChooseParticleMesh(storage.randomSeed[i], meshCount);

    for (size_t first = 0; first < count;)
    {
        // Particles join while the batch stays within the 16-bit index range.
        uint32_t vertices = 0, indices = 0;
        size_t end = first;
        while (end < count && vertices < kMaxMeshBatchVertices && indices < kMaxMeshBatchIndices)
        {
            const int m = choice[end];
            // The first particle of a batch always joins, so the outer loop advances even if one
            // mesh exceeds the limit by itself. With a limit of 100 vertices and meshes of 40, two
            // join for 80 and the third starts the next batch.
            if (end > first && vertices + vertexCounts[m] > kMaxMeshBatchVertices)
                break;
            vertices += vertexCounts[m];
            indices += static_cast<uint32_t>(indexLists[m]->size());
            ++end;
        }
        void* vertexMemory = nullptr;
        uint16_t* indexMemory = nullptr;
        // A refusal ends the whole draw: batches already drawn remain, and the particles from
        // `first` on are left out.
        if (!GetChunk(layout.stride, vertices, indices, &vertexMemory, &indexMemory))
            return;
        uint8_t* out = static_cast<uint8_t*>(vertexMemory);
        uint16_t* outIndices = indexMemory;
        uint32_t base = 0;
        for (size_t i = first; i < end; ++i)
        {
            const int m = choice[i];
            const BatchVertexSource& source = sources[m];
            Vector3f axis = storage.usesAxisOfRotation ? storage.axisOfRotation[i] : ParticleStorage::kDefaultAxisOfRotation;
            const float length = Magnitude(axis);
            // The axis may have any length, so it is normalised for the quaternion. One too short
            // to give a direction is replaced by the Y axis, which avoids dividing by zero.
            axis = length > 0.00001f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
            Matrix4x4f rotation;
            rotation.SetTR(storage.position[i], AxisAngleToQuaternion(axis, storage.rotation[i]));
            // Two matrices are kept: positions use the scaled one, while normals and tangents use
            // the plain rotation so that the particle's size does not change their length.
            Matrix4x4f scaled = rotation;
            const float size = values.sizes[i];
            // Scales the three axis columns, elements 0 to 2, 4 to 6 and 8 to 10. The translation
            // in 12 to 14 stays as it is, so the particle grows about its own position.
            for (int e = 0; e < 3; ++e)
            {
                scaled[e] *= size;
                scaled[4 + e] *= size;
                scaled[8 + e] *= size;
            }
            const ColorRGBA32 tint = values.colors[i];
            for (uint32_t v = 0; v < vertexCounts[m]; ++v, out += layout.stride)
            {
                float f[4];
                ReadFloats(source, kShaderChannelVertex, v, f, 3);
                const Vector3f position = scaled.MultiplyPoint3(Vector3f(f[0], f[1], f[2]));
                WriteFloats(out, layout.layout.channels[kShaderChannelVertex], &position.x);
                if (layout.normals)
                {
                    ReadFloats(source, kShaderChannelNormal, v, f, 3);
                    const Vector3f normal = rotation.MultiplyVector3(Vector3f(f[0], f[1], f[2]));
                    WriteFloats(out, layout.layout.channels[kShaderChannelNormal], &normal.x);
                }
                const ColorRGBA32 c = ReadColor(source, v);
                const uint8_t rgba[4] = {Modulate(c.r, tint.r), Modulate(c.g, tint.g), Modulate(c.b, tint.b), Modulate(c.a, tint.a)};
                std::memcpy(out + layout.layout.channels[kShaderChannelColor].offset, rgba, 4);
                for (int t = 0; t < layout.texCount; ++t)
                {
                    const ChannelInfo& info = layout.layout.channels[kShaderChannelTexCoord0 + t];
                    ReadFloats(source, kShaderChannelTexCoord0 + t, v, f, info.dimension);
                    WriteFloats(out, info, f);
                }
                if (layout.tangents)
                {
                    ReadFloats(source, kShaderChannelTangent, v, f, 4);
                    const Vector3f tangent = rotation.MultiplyVector3(Vector3f(f[0], f[1], f[2]));
                    // Only the direction is rotated. The fourth component, the sign used to build
                    // the bitangent, is copied unchanged.
                    const float written[4] = {tangent.x, tangent.y, tangent.z, f[3]};
                    WriteFloats(out, layout.layout.channels[kShaderChannelTangent], written);
                }
            }
            for (uint16_t index : *indexLists[m])
                *outIndices++ = static_cast<uint16_t>(base + index);
            base += vertexCounts[m];
        }
        DynamicVBO& vbo = device.AcquireDynamicVBO();
        vbo.ReleaseChunk(vertices, indices);
        // Unlike the quads, these vertices have not been transformed to view space. For gathered
        // particles particleToWorld is the identity, as their positions are already in world
        // space.
        device.SetViewMatrix(view);
        device.SetWorldMatrix(particleToWorld);
        vbo.DrawChunk(bindings, declaration);
        first = end;
    }
}

// Cuts the renderers, in order, into ranges that stay below kMaxBatchParticles; each entry is the
// exclusive end of a range. With a limit of 100, the counts {60, 30, -1, 50, 200, 10} give the
// ends {3, 4, 5, 6}. Negative counts stay inside the surrounding range, and DrawBatch skips them.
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
            // The index does not advance, so the same renderer is examined again with an empty
            // total. It then either joins the new batch or takes the branch for oversized ones.
            batchEnds.push_back(i); // this renderer starts the next batch
            total = 0;
        }
        else
        {
            batchEnds.push_back(i + 1); // too many for any batch: alone
            ++i;
        }
    }
    // Trailing renderers with nothing to draw leave the total at 0 and produce no batch.
    if (total > 0)
        batchEnds.push_back(count);
}

void ParticleSystemRenderer::DrawBatch(ParticleSystemRenderer* const* renderers, const int* counts, int count,
                                       const VertexInputBindings& bindings)
{
    int64_t total = 0;
    ParticleSystemRenderer* first = nullptr;
    for (int i = 0; i < count; ++i)
    {
        if (counts[i] <= 0)
            continue;
        total += counts[i];
        // The first renderer with particles supplies the custom properties and requests the chunk
        // for the whole batch.
        if (first == nullptr)
            first = renderers[i];
    }
    if (first == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (first->m_CustomProperties != nullptr)
        device.SetShaderProperties(*first->m_CustomProperties);
    Matrix4x4f view;
    device.GetViewMatrix(view);
    // Too many quads for one chunk: each renderer draws by itself and splits its particles over as
    // many chunks as it needs.
    if (total > kMaxParticlesPerChunk)
    {
        for (int i = 0; i < count; ++i)
        {
            // The system can be dereferenced without a test because a count above 0 is only
            // returned for a renderer that has one.
            if (counts[i] > 0)
                renderers[i]->DrawParticles(*ParticleSystemOf(renderers[i]->GetGameObjectPtr()), bindings, nullptr, counts[i]);
        }
        return;
    }
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    const size_t quads = static_cast<size_t>(total);
    if (!first->GetChunk(sizeof(ParticleVertex), static_cast<uint32_t>(quads * 4), static_cast<uint32_t>(quads * 6), &vertices, &indices))
        return;
    ParticleVertex* out = static_cast<ParticleVertex*>(vertices);
    int joined = 0;
    for (int i = 0; i < count; ++i)
    {
        if (counts[i] <= 0)
            continue;
        renderers[i]->DrawParticles(*ParticleSystemOf(renderers[i]->GetGameObjectPtr()), bindings, out, counts[i]);
        // Advances by the full reserved count whatever was written, so each renderer's quads start
        // where the index list expects them.
        out += static_cast<size_t>(counts[i]) * 4;
        ++joined;
    }
    WriteParticleQuadIndices(indices, quads);
    DrawQuadChunk(quads, view, bindings);
    // Each quad has 2 triangles and 4 vertices: three renderers with 100 particles in total report
    // 200, 400 and 3. A single renderer saved no draw, so nothing is reported.
    if (joined > 1)
        device.AddBatchStats(static_cast<int>(2 * total), static_cast<int>(4 * total), joined);
}

int ParticleSystemRenderer::RenderMultiple(ParticleSystemRenderer* const* renderers, int count, const VertexInputBindings& bindings)
{
    ParticleSystem::SyncJobs();
    if (renderers == nullptr || count <= 0)
        return 0;
    std::vector<int> counts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const ParticleSystemRenderer* r = renderers[i];
        // A null or unbatchable renderer gets -1 and is therefore not drawn here. Its place in the
        // array is kept so that the counts and renderers share their indices.
        counts[i] = r != nullptr && r->CanBatch() ? r->CountParticlesToDraw() : -1;
    }
    std::vector<int> batchEnds;
    SplitIntoBatches(counts.data(), count, batchEnds);
    int start = 0;
    for (int end : batchEnds)
    {
        DrawBatch(renderers + start, counts.data() + start, end - start, bindings);
        start = end;
    }
    return static_cast<int>(batchEnds.size());
}

void ParticleSystemRenderer::RenderMultiple(const RenderNode* nodes, int nodeCount, bool, const VertexInputBindings& bindings)
{
    if (nodes == nullptr || nodeCount <= 0)
        return;
    std::vector<ParticleSystemRenderer*> renderers(static_cast<size_t>(nodeCount));
    // Nodes without a renderer become null entries, which the other overload accepts and passes
    // over.
    for (int i = 0; i < nodeCount; ++i)
        renderers[i] = nodes[i].renderer != nullptr ? ObjectCast<ParticleSystemRenderer>(nodes[i].renderer) : nullptr;
    RenderMultiple(renderers.data(), nodeCount, bindings);
}

// ---- Scene and culling ------------------------------------------------------------------------

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    // The renderer is shown only while a particle system sits on the same game object, so adding
    // or removing one takes effect through this call.
    const bool hasSystem = ParticleSystemOf(GetGameObjectPtr()) != nullptr;
    m_InScene = hasSystem;
    SetVisible(hasSystem);
}

void ParticleSystemRenderer::UpdateSceneMembership()
{
    // This has to come first, as it sets the m_InScene flag that decides which scene update is
    // queued.
    UpdateSceneRegistration();
    if (m_InScene)
        SetDirty();
    else
        QueueSceneUpdate(false);
    Renderer::UpdateSceneMembership();
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    // The ID is read before the base call, because afterwards `this` may be gone and no member
    // could be read to find out.
    const int selfID = GetInstanceID();
    Renderer::RendererBecameVisible();
    // The script message may have destroyed the renderer.
    if (Object::IDToPointer(selfID) != this)
        return;
    if (ParticleSystem* system = ParticleSystemOf(GetGameObjectPtr()))
        system->RestoreFromCulling();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    // Kept for the same check as in RendererBecameVisible: the base call may end this object's
    // life.
    const int selfID = GetInstanceID();
    Renderer::RendererBecameInvisible();
    if (Object::IDToPointer(selfID) != this)
        return;
    // Only a renderer the cameras stopped seeing culls its system: one that
    // left the scene (disabled, destroyed) has no handle by now.
    ParticleSystem* system = ParticleSystemOf(GetGameObjectPtr());
    if (system != nullptr && m_InScene && GetSceneHandle() != -1)
        system->CullIfUnseen();
}

void RegisterClass_ParticleSystemRenderer()
{
    // The base class record has to exist before a class can be registered as derived from it,
    // whatever order the registrations run in.
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_ParticleSystemRenderer, ClassID_Renderer, "ParticleSystemRenderer", sizeof(ParticleSystemRenderer),
                          ParticleSystemRendererFactory, false, false);
}
