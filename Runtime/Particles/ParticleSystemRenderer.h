#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/ListenerList.h"

class ParticleSystem;
class ParticleStorage;
struct MinMaxAABB;
struct ParticleVertex;
struct ParticleDrawParameters;
struct ParticleRenderValues;

enum ParticleSystemRenderMode
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4
};

enum ParticleSystemSortMode
{
    kParticleSortNone = 0,
    kParticleSortDistance = 1,
    kParticleSortYoungestFirst = 2,
    kParticleSortOldestFirst = 3
};

// Class 199: draws the particles of the ParticleSystem on its game object
// and of every child system that has no renderer of its own. Keeps the
// bounds the system hands it after each update, and culls the system while
// it is not seen. Main thread.
class ParticleSystemRenderer : public Renderer
{
public:
    enum { kMaxMeshes = 4 };
    // Renderers drawn from one shared chunk stay below this many particles.
    static const int kMaxBatchParticles = 5334;

    explicit ParticleSystemRenderer(MemLabelIdentifier label);
    ~ParticleSystemRenderer() override;

    ORVIX_DECLARE_CLASS_ID(ParticleSystemRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // The renderer's check, then ClampSettings.
    void CheckConsistency() override;
    void Reset() override;

    // --- The render loop's questions ------------------------------------------------------
    // Draws this renderer alone: its system's particles and those of the
    // children it draws, with the pass's channels.
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;
    // The quads of `count` particles (the total CountParticlesToDraw gives):
    // with a destination only written there (the caller draws), else drawn
    // in chunks of the dynamic buffer.
    void DrawParticles(ParticleSystem& system, const VertexInputBindings& bindings, ParticleVertex* destination, int count);
    bool CanBatch() const override { return m_RenderMode != kParticleRenderMesh; }
    // The render loop's run of nodes sharing one material pass.
    void RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching, const VertexInputBindings& bindings) override;
    // Draws a run of renderers that share a material pass, in as few
    // batches as the particle limit allows; returns the number of batches.
    // Renderers that cannot batch are passed over.
    static int RenderMultiple(ParticleSystemRenderer* const* renderers, int count, const VertexInputBindings& bindings);
    // The batches of a run with these particle counts: each entry is the
    // index one past the batch's last renderer. Renderers without a system
    // (count < 0) are passed over.
    static void SplitIntoBatches(const int* counts, int count, std::vector<int>& batchEnds);
    const AABB& GetLocalBounds() const { return m_LocalBounds; }
    float GetSortingFudge() const override { return m_SortingFudge; }
    // The scene's bounds: the local ones, placed by the transform's position
    // and rotation only (the particles' frame has no scale).
    void UpdateLocalAABB() override { m_LocalAABB = m_LocalBounds; }
    void UpdateTransformInfo() override;

    // Visibility callbacks of the render scene: the renderer's own, then the
    // system is culled while unseen and makes up the time once seen.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // Whether the renderer takes part in the render scene (a system was found).
    bool IsInScene() const { return m_InScene; }
    // Scene registration: joins the scene when the game object has a system.
    void UpdateSceneRegistration();
    // The queued scene update looks for the system again, so a renderer
    // added before its system joins the scene once the system is there.
    void UpdateSceneMembership() override;

    // --- Fed by the particle system -------------------------------------------------------------
    // Stores the bounds and marks them dirty, so the scene reads them before
    // the next cull; bounds equal to the stored ones to the bit change nothing.
    void SetLocalBounds(const AABB& bounds);
    // The system's box, merged with those of the children drawn here, in
    // `frame`: the transform of the game object (the system has it at hand).
    void ComputeBounds(const ParticleSystem& system, const Transform* frame, MinMaxAABB& out) const;
    // Particles this renderer draws: its system's and those of children without a renderer.
    int CountParticlesToDraw() const;

    // --- Meshes for mesh particles ----------------------------------------------------------------
    void RefreshMeshCache();
    // A deleted mesh unlinks its users, so its entry reads as empty from
    // then on; the reference stays and the next refresh resolves it again.
    Mesh* GetCachedMesh(int index) const { return m_MeshNodes[index].IsLinked() ? m_CachedMeshes[index] : nullptr; }
    const dynamic_array<uint16_t>& GetCachedMeshIndices(int index) const { return m_MeshIndices[index]; }

    int m_RenderMode;
    int m_SortMode;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection; // 0..1
private:
    // Beside the settings the particle update copies every frame, which
    // then hands the bounds back: one line of the renderer for both.
    AABB m_LocalBounds; // in the transform's frame without scale

public:
    PPtr<Mesh> m_Mesh[kMaxMeshes];

private:
    // The consistency check's own clamps; also run after every read, so
    // stored values come in range as loaded.
    void ClampSettings();
    Mesh* m_CachedMeshes[kMaxMeshes];           // usable meshes, packed in reference order
    ListenerListNode m_MeshNodes[kMaxMeshes];   // on the user list of the cached mesh
    dynamic_array<uint16_t> m_MeshIndices[kMaxMeshes]; // submesh 0 as a triangle list
    bool m_InScene;
    bool m_ChunkRefusalReported;                // a refused chunk is reported once per renderer

    // The system's and the drawn children's particles, carried to world space,
    // with their render values.
    void GatherParticles(ParticleSystem& system, ParticleStorage& gathered, ParticleRenderValues& values) const;
    void SetupDrawParameters(ParticleSystem& system, const Matrix4x4f& view, const Matrix4x4f& particleToWorld, bool hasSheet,
                             ParticleDrawParameters& p) const;
    // Mesh mode: a copy of a cached mesh per particle, in batches of 16-bit indices.
    void DrawMeshParticles(const ParticleStorage& storage, const ParticleRenderValues& values, size_t count, const Matrix4x4f& view,
                           const Matrix4x4f& particleToWorld, const VertexInputBindings& bindings);
    // One batch of a run: a shared chunk while the total fits, else each
    // renderer draws itself. `counts` are the renderers' particle counts.
    static void DrawBatch(ParticleSystemRenderer* const* renderers, const int* counts, int count, const VertexInputBindings& bindings);
    // Releases a chunk of `quads` particle quads and draws it with identity
    // matrices (the quads are in view space), then restores the view.
    static void DrawQuadChunk(size_t quads, const Matrix4x4f& view, const VertexInputBindings& bindings);
    // False (reported once) when the dynamic buffer refuses a chunk.
    bool GetChunk(uint32_t stride, uint32_t vertices, uint32_t indices, void** outVertices, uint16_t** outIndices);
};

void RegisterClass_ParticleSystemRenderer();
