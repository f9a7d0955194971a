/*
 * Makes short-lived renderers for meshes drawn by request and keeps them in lists until they are
 * cleared. A renderer is built in a pool block, initialised with its matrix, bounds and material,
 * then added to the scene list or, when a camera is given, to that camera's own list. The list
 * takes over ownership: clearing it calls Destroy, which ends the object and returns its block to
 * the pool it came from. Pools and lists are file-wide, made on first use without any locking, and
 * torn down together by DestroyIntermediateRendererPools.
 */
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Core/Allocator/FixedBlockAllocator.h"
#include "Runtime/Core/Math/TransformType.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

namespace
{
const size_t kIntermediatePoolPageSize = 65536;
const size_t kIntermediatePoolAlignment = 16;

// The per-frame churn of DrawMesh renderers comes from two block pools,
// made on first use (tests run without the runtime start-up) and freed at
// shutdown after every list let go of its renderers.
FixedBlockAllocator* s_IntermediateMeshPool = nullptr;
FixedBlockAllocator* s_IntermediateSortingPool = nullptr;

// Takes the pool pointer by reference so that the first call can fill it in. The block size counts
// on that first call alone, so each pool must always be asked for with the same type's size.
FixedBlockAllocator& IntermediatePool(FixedBlockAllocator*& pool, size_t blockSize)
{
    if (pool == nullptr)
        pool = new FixedBlockAllocator(blockSize, kIntermediatePoolPageSize, kMemRenderer, kIntermediatePoolAlignment);
    return *pool;
}

FixedBlockAllocator& IntermediateMeshPool()
{
    return IntermediatePool(s_IntermediateMeshPool, sizeof(MeshIntermediateRenderer));
}

IntermediateRenderers* s_SceneIntermediateRenderers = nullptr;
// Keyed by instance ID, so a camera destroyed with renderers queued is
// recognised as gone rather than confused with a new one at its address.
std::unordered_map<int, std::unique_ptr<IntermediateRenderers> >* s_CameraIntermediateRenderers = nullptr;

// Creates the map when needed, which suits adding; lookups test the pointer themselves, so that
// asking about a camera does not allocate.
std::unordered_map<int, std::unique_ptr<IntermediateRenderers> >& CameraIntermediateLists()
{
    if (s_CameraIntermediateRenderers == nullptr)
        s_CameraIntermediateRenderers = new std::unordered_map<int, std::unique_ptr<IntermediateRenderers> >();
    return *s_CameraIntermediateRenderers;
}

// Determinant of the upper 3x3 part of a matrix stored column by column. Its sign tells mirroring:
// scale (-1, 1, 1) gives -1, while (-1, -1, 1) gives 1 and is a plain rotation.
float Determinant3x3(const Matrix4x4f& m)
{
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) + m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// Length of one column, which is the scale along that axis; axis 1 reads elements 4, 5 and 6.
float TransformAxisLength(const Matrix4x4f& m, int axis)
{
    const float x = m[axis * 4 + 0], y = m[axis * 4 + 1], z = m[axis * 4 + 2];
    return std::sqrt(x * x + y * y + z * z);
}
}

// --- IntermediateRenderer -------------------------------------------------------------------------

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_Layer(0) {}

IntermediateRenderer::~IntermediateRenderer()
{
    m_Visible = false;
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Orvix::Material> material,
                                      int layer, int castShadows, bool receiveShadows)
{
    m_Material = material;
    // The unsigned cast catches both ends with one test: -1 turns into a huge number, so -1 and 32
    // both end up on layer 0.
    m_Layer = static_cast<unsigned>(layer) > 31u ? 0 : layer;
    m_CastShadows = static_cast<uint8_t>(castShadows);
    m_ReceiveShadows = receiveShadows;
    m_WorldMatrix = matrix;
    m_TransformType = ComputeTransformType(matrix, 1e-5f);
    // Axis lengths cannot tell a mirroring matrix; without the bit its mesh
    // would be drawn inside out (the loops flip the winding by this bit).
    if (Determinant3x3(matrix) < 0.0f)
        m_TransformType |= kOddNegativeScaleTransform;
    m_LocalAABB = localBounds;
    // The world bounds are derived here, once, from the local box; adding to a list copies them,
    // so this has to come first.
    TransformAABB(localBounds, matrix, m_WorldAABB);
    RendererBecameVisible();
    // Matrix and bounds were written directly above, so neither is left marked as waiting for an
    // update.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

// The renderer's own block is made on the first call and reused by later ones. The hash is
// recomputed when Assign reports success, so that it matches the new contents.
void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = new MaterialPropertyBlock();
    const dynamic_array<MaterialPropertyDesc>& descs = block.GetDescs();
    const dynamic_array<uint32_t>& values = block.GetValues();
    if (m_CustomProperties->Assign(descs.data(), static_cast<int>(descs.size()), values.data(),
                                   static_cast<int>(values.size())))
        m_CustomProperties->ComputeHash();
}

// --- MeshIntermediateRenderer ---------------------------------------------------------------------

MeshIntermediateRenderer::MeshIntermediateRenderer() : m_MeshNode(nullptr), m_Mesh(nullptr), m_SubMeshIndex(0) {}

// Constructs the object inside a pool block and returns null when the pool gives none. Such an
// object must end through Destroy, not delete, because its memory belongs to the pool.
MeshIntermediateRenderer* MeshIntermediateRenderer::Create()
{
    void* block = IntermediateMeshPool().Allocate();
    return block != nullptr ? new (block) MeshIntermediateRenderer() : nullptr;
}

void MeshIntermediateRenderer::Destroy()
{
    // The destructor is called by hand because the pool deals in raw blocks; it has to run before
    // the block is given back, as the block may be reused from then on.
    this->~MeshIntermediateRenderer();
    IntermediateMeshPool().Deallocate(this);
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          PPtr<Orvix::Material> material, int layer, int castShadows,
                                          bool receiveShadows, int submeshIndex)
{
    m_Mesh = mesh;
    // The link is reset before it is added to the new mesh's users, and it stays cleared when
    // there is no mesh.
    m_MeshNode.Clear();
    if (mesh != nullptr)
    {
        mesh->AddObjectUser(m_MeshNode);
        // An index outside the mesh falls back to the first submesh: with two submeshes, 1 is kept
        // while 2 and -1 become 0. Without a mesh the index is stored unchecked, which does no
        // harm as Render then returns early.
        if (submeshIndex < 0 || submeshIndex >= static_cast<int>(mesh->GetSubMeshCount()))
            submeshIndex = 0;
    }
    m_SubMeshIndex = submeshIndex;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int, const VertexInputBindings& bindings)
{
    // The mesh is looked up at draw time and may be null, in which case nothing is drawn.
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    // The properties must reach the device before the draw call that is to use them.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderProperties(*m_CustomProperties);
    DrawMeshSubmesh(bindings, *mesh, m_SubMeshIndex, nullptr);
}

void MeshIntermediateRenderer::RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching,
                                              const VertexInputBindings& bindings)
{
    DrawNodesBatched(nodes, nodeCount, dynamicBatching, bindings);
}

uint32_t MeshIntermediateRenderer::GetMeshHandle() const
{
    // Zero stands for a renderer without a mesh.
    const Mesh* mesh = GetMesh();
    return mesh != nullptr ? mesh->GetMeshHandle() : 0;
}

MeshIntermediateRendererWithDistanceSortingOrder* MeshIntermediateRendererWithDistanceSortingOrder::Create(
    int16_t sortingOrder)
{
    // This type has a pool of its own, with blocks of its own size, so it needs its own Create and
    // Destroy pair.
    void* block = IntermediatePool(s_IntermediateSortingPool, sizeof(MeshIntermediateRendererWithDistanceSortingOrder)).Allocate();
    if (block == nullptr)
        return nullptr;
    MeshIntermediateRendererWithDistanceSortingOrder* renderer = new (block) MeshIntermediateRendererWithDistanceSortingOrder();
    // Set right after construction, since Initialize takes no sorting order.
    renderer->m_SortingOrder = sortingOrder;
    return renderer;
}

void MeshIntermediateRendererWithDistanceSortingOrder::Destroy()
{
    this->~MeshIntermediateRendererWithDistanceSortingOrder();
    // The pool pointer is used directly because Create must already have made the pool for this
    // object to exist.
    s_IntermediateSortingPool->Deallocate(this);
}

// --- IntermediateRenderers ------------------------------------------------------------------------

void IntermediateRenderers::Add(IntermediateRenderer& renderer)
{
    // Each renderer takes the same index in both arrays, so they must grow and shrink together.
    // Layer and bounds are copied at this moment: the renderer has to be initialised beforehand,
    // and later changes to it do not reach the list.
    SceneNode node = SceneNode();
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    node.occlusionIndex = -1;
    m_SceneNodes.push_back(node);
    m_BoundingBoxes.push_back(renderer.GetWorldBounds());
}

void IntermediateRenderers::Clear(int firstIndex)
{
    // Destroys the renderers from firstIndex on and keeps those before it: with five renderers,
    // Clear(3) ends 3 and 4, and Clear(0) empties the list. The index must not be greater than the
    // current count, because the resizes below do not initialise added elements.
    for (size_t i = firstIndex; i < m_SceneNodes.size(); ++i)
    {
        if (m_SceneNodes[i].renderer != nullptr)
            static_cast<IntermediateRenderer*>(m_SceneNodes[i].renderer)->Destroy();
    }
    m_SceneNodes.resize_uninitialized(firstIndex);
    m_BoundingBoxes.resize_uninitialized(firstIndex);
}

SceneRendererList IntermediateRenderers::GetList() const
{
    // The list borrows the arrays' memory, so it holds until the next Add or Clear.
    SceneRendererList list;
    list.bounds = m_BoundingBoxes.data();
    list.nodes = m_SceneNodes.data();
    list.count = GetCount();
    return list;
}

// --- Creation -------------------------------------------------------------------------------------

int ComputeTransformType(const Matrix4x4f& matrix, float tolerance)
{
    // Sorts a matrix by its axis lengths: 0 for no scale, 1 for the same scale on all axes, 2 for
    // anything else. With a tolerance of 1e-5, lengths (1, 1, 1) give 0, (2, 2, 2) give 1 and (1,
    // 1, 2) give 2. Mirroring does not show in the lengths, so the caller adds that bit itself.
    const float lengths[3] = {TransformAxisLength(matrix, 0), TransformAxisLength(matrix, 1), TransformAxisLength(matrix, 2)};
    bool unit = true;
    for (float length : lengths)
        unit = unit && std::fabs(length - 1.0f) <= tolerance;
    if (unit)
        return 0;
    const float shortest = std::min(lengths[0], std::min(lengths[1], lengths[2]));
    const float longest = std::max(lengths[0], std::max(lengths[1], lengths[2]));
    // A flattened axis counts as non-uniform, and leaving here keeps the division below from
    // dividing by zero.
    if (shortest == 0.0f)
        return 2;
    return longest / shortest < 1.0f + tolerance ? 1 : 2;
}

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Orvix::Material> material, int layer, int castShadows,
                                                      bool receiveShadows, int submeshIndex, Camera* camera)
{
    // A null mesh gets an empty box at the local origin, so a renderer is still created and
    // listed.
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f::zero, Vector3f::zero);
    return CreateMeshIntermediateRenderer(matrix, mesh, bounds, material, layer, castShadows, receiveShadows,
                                          submeshIndex, camera);
}

MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                         PPtr<Orvix::Material> material, int layer, int castShadows,
                                                         bool receiveShadows, int submeshIndex, Camera* camera)
{
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create();
    if (renderer == nullptr)
        return nullptr;
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, submeshIndex);
    // Has to follow Initialize, as the list copies the layer and world bounds. The returned
    // pointer stays owned by the list and dangles once that list is cleared; the caller must not
    // destroy it.
    AddToIntermediateRenderers(*renderer, camera);
    return renderer;
}

MeshIntermediateRenderer* AddMeshIntermediateRendererWithSortingOrder(const Matrix4x4f& matrix, Mesh* mesh,
                                                                      int16_t sortingOrder, const AABB& localBounds,
                                                                      PPtr<Orvix::Material> material, int layer,
                                                                      int castShadows, bool receiveShadows,
                                                                      int submeshIndex, Camera* camera)
{
    // From here on it is handled as a plain mesh renderer; its sorting order is already stored and
    // Initialize leaves it alone.
    MeshIntermediateRenderer* renderer = MeshIntermediateRendererWithDistanceSortingOrder::Create(sortingOrder);
    if (renderer == nullptr)
        return nullptr;
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, submeshIndex);
    AddToIntermediateRenderers(*renderer, camera);
    return renderer;
}

void AddToIntermediateRenderers(IntermediateRenderer& renderer, Camera* camera)
{
    if (camera == nullptr)
    {
        GetSceneIntermediateRenderers().Add(renderer);
        return;
    }
    // Indexing the map inserts an empty pointer for an ID it has not seen, so the list itself is
    // made just below.
    std::unique_ptr<IntermediateRenderers>& list = CameraIntermediateLists()[camera->GetInstanceID()];
    if (list == nullptr)
        list.reset(new IntermediateRenderers());
    // Attached on every add rather than once at start-up: the event lists can
    // be emptied (tests), and removing first keeps a single entry.
    RemoveCameraEventCallback(kCameraEventReleaseIntermediateRenderers, &ClearCameraIntermediateRenderers);
    AddCameraEventCallback(kCameraEventReleaseIntermediateRenderers, &ClearCameraIntermediateRenderers);
    list->Add(renderer);
}

IntermediateRenderers& GetSceneIntermediateRenderers()
{
    if (s_SceneIntermediateRenderers == nullptr)
        s_SceneIntermediateRenderers = new IntermediateRenderers();
    return *s_SceneIntermediateRenderers;
}

IntermediateRenderers* GetCameraIntermediateRenderers(const Camera& camera)
{
    if (s_CameraIntermediateRenderers == nullptr)
        return nullptr;
    // Finds without inserting, so a camera that never had renderers queued yields null and leaves
    // the map as it was.
    auto it = s_CameraIntermediateRenderers->find(camera.GetInstanceID());
    return it != s_CameraIntermediateRenderers->end() ? it->second.get() : nullptr;
}

void ClearCameraIntermediateRenderers(Camera& camera)
{
    // The emptied list stays in the map, ready for the camera's next renderers.
    if (IntermediateRenderers* list = GetCameraIntermediateRenderers(camera))
        list->Clear(0);
}

void ClearFrameIntermediateRenderers()
{
    // Renderers without a camera are all dropped here. Lists of cameras that still exist are left
    // alone, since the camera's release event empties those.
    if (s_SceneIntermediateRenderers != nullptr)
        s_SceneIntermediateRenderers->Clear(0);
    if (s_CameraIntermediateRenderers == nullptr)
        return;
    for (auto it = s_CameraIntermediateRenderers->begin(); it != s_CameraIntermediateRenderers->end();)
    {
        // An ID that no longer resolves to an object means the camera is gone, and its release
        // event can no longer be counted on. Erasing drops the list with its entry and returns the
        // next iterator, which is why the loop header has no increment.
        if (Object::IDToPointer(it->first) == nullptr)
            it = s_CameraIntermediateRenderers->erase(it);
        else
            ++it;
    }
}

void CreateIntermediateRendererPools()
{
    // Asking for each pool is enough to create it; calling this again changes nothing.
    IntermediateMeshPool();
    IntermediatePool(s_IntermediateSortingPool, sizeof(MeshIntermediateRendererWithDistanceSortingOrder));
}

void DestroyIntermediateRendererPools()
{
    // Lists go before pools because the renderers they hold live in pool blocks. Each pointer is
    // set back to null so that a later call builds a new list or pool instead of using freed
    // memory.
    delete s_SceneIntermediateRenderers;
    s_SceneIntermediateRenderers = nullptr;
    delete s_CameraIntermediateRenderers;
    s_CameraIntermediateRenderers = nullptr;
    delete s_IntermediateMeshPool;
    s_IntermediateMeshPool = nullptr;
    delete s_IntermediateSortingPool;
    s_IntermediateSortingPool = nullptr;
}
