#pragma once
#include <cstdint>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class MaterialPropertyBlock;
class Mesh;
class Transform;
struct RenderNode;
struct VertexInputBindings;
namespace Orvix { class Material; }

// Kinds of renderer, as the derived classes pass them.
enum RendererType
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererIntermediate = 10
};

// Which lightmap a lightmap call means.
enum LightmapKind
{
    kLightmapStatic = 0,
    kLightmapDynamic = 1
};

// The drawable core that culling and the render loops see: lightmap indices
// and scale-offsets, shadow and probe settings, the packed sorting key, the
// cached transform block and the per-renderer property block, and the
// operations through which the loops draw without knowing the renderer.
// Component renderers carry it as a second base; it is not an object.
class BaseRenderer
{
public:
    virtual ~BaseRenderer();

    // --- What the render loops call -----------------------------------------------------------
    // Draws one subset (submesh) with the pass's channel assignment. The loop
    // calls it once per material i with GetSubsetIndex(i). Renderers that are
    // not drawn through this interface keep the default, which draws nothing.
    virtual void Render(int subsetIndex, const VertexInputBindings& bindings);
    // Whether the loop's batcher may gather this renderer's draws into a run
    // handed to RenderMultiple instead of drawing each at once.
    virtual bool CanBatch() const { return false; }
    // Whether runs of this renderer may be merged into one dynamic batch.
    virtual bool CanDynamicBatch() const { return false; }
    // Draws a run of nodes that share one set-up pass, the first node's
    // renderer speaking for all; with dynamicBatching they may be merged.
    virtual void RenderMultiple(const RenderNode* /*nodes*/, int /*nodeCount*/, bool /*dynamicBatching*/,
                                const VertexInputBindings& /*bindings*/) {}
    // Culling reports that a camera sees the renderer, or no longer does.
    virtual void RendererBecameVisible() { m_Visible = true; }
    virtual void RendererBecameInvisible() { m_Visible = false; }
    // A camera is about to draw the renderer (asked for by the scene node's cull-callback flag).
    virtual void RendererWillRender() {}
    // Whether RendererWillRender is wanted; read again before a cull once
    // anything it follows changed (Core/Services/RendererNodeInputs.h).
    virtual bool WantsWillRenderCallback() const { return false; }
    // The culling scene moved the renderer's node to another handle.
    virtual void SetSceneHandle(int /*handle*/) {}
    // The culling scene went away with the renderer in it: its handle is gone,
    // and it asks for a place in the next scene.
    virtual void SceneWentAway() {}
    virtual int GetLayer() const = 0;
    // Subtracted from the renderer's sort distance.
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Orvix::Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    // The static batch the renderer draws part of; 0 for none.
    virtual int GetStaticBatchIndex() const { return 0; }
    // The drawn mesh's handle, which identifies it to the loops; 0 for none.
    virtual uint32_t GetMeshHandle() const { return 0; }
    // The mesh the batcher draws for a renderer that is not an object (a
    // component renderer's is found through the renderer services); null for none.
    virtual Mesh* GetBatchMesh() const { return nullptr; }
    // Copied into each render-queue entry.
    virtual uint16_t GetCustomSortValue() const { return 0; }
    // Recomputes the world matrix (when the transform is dirty), the local
    // bounds (when they are dirty) and the world bounds.
    virtual void UpdateTransformInfo() = 0;

    // The world bounds, recomputed first when either dirty flag is set.
    const AABB& GetWorldBounds();
    // The world matrix and its transform type, recomputed first when dirty.
    const Matrix4x4f& GetWorldMatrix();
    int GetTransformType();
    // As last computed; UpdateTransformInfo refreshes them.
    const AABB& GetLocalBounds() const { return m_LocalAABB; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    // Where the dirty flags, the transform type and the world matrix are
    // kept (the 128 bytes from there cover them), for a loop that asks the
    // memory for them ahead.
    const void* GetTransformCacheAddress() const { return &m_TransformDirty; }
    bool AreBoundsDirty() const { return m_BoundsDirty; }

    // For loops that ask the memory ahead for what they read of many
    // renderers: the first lines, which need nothing of the renderer loaded
    // (the virtual calls need them)...
    static constexpr int kDrawFieldsHeadBytes = 72;
    void FetchDrawFieldsHead() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + kDrawFieldsHeadBytes - 1);
    }
    // With them, for a loop that reads the transform: the dirty flags, the
    // transform type and world matrix, and the local bounds.
    void FetchTransformFields() const
    {
        const char* transform = static_cast<const char*>(GetTransformCacheAddress());
        __builtin_prefetch(transform + 64);
        __builtin_prefetch(transform + 127);
        __builtin_prefetch(reinterpret_cast<const char*>(&m_LocalAABB + 1) - 1);
    }
    // ...then, once those have arrived, what the derived classes keep...
    virtual void FetchDrawFields() const {}
    // ...and the material references, once those have (null: none, or not kept apart).
    virtual const void* GetMaterialReferencesAddress() const { return nullptr; }

    // The per-renderer shader properties; null while the renderer has none.
    const MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }

    RendererType GetRendererType() const { return m_RendererType; }
    // The cast-shadows mode: 0 off, 1 on, 2 two-sided, or this one, which draws nothing but the shadow.
    static constexpr int kCastShadowsOnly = 3;
    int GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    bool IsVisibleInScene() const { return m_Visible; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    void SetReflectionProbeUsage(int usage) { m_ReflectionProbeUsage = usage; }
    PPtr<Transform> GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(PPtr<Transform> anchor) { m_ProbeAnchor = anchor; }
    // High 16 bits: layer value + 0x8000; low 16 bits: order + 0x8000.
    uint32_t GetSortingKey() const { return m_SortingKey; }

    // 0 off, 1 blended probes, 2 one probe (the stored index). Drawables
    // that are not components take none.
    virtual int GetLightProbeUsage() const { return 0; }
    // The probe a usage-2 renderer takes; -1 for none.
    virtual int GetLightProbeIndex() const { return -1; }
    // The probe cell the renderer was last found in; the next look-up starts there.
    int& GetLastLightProbeTetIndex() { return m_LastLightProbeTetIndex; }

    // -1 for none.
    int GetLightmapIndex(int which) const;
    // -1 and anything above 65535 store none; the latter is an error.
    void SetLightmapIndex(int index, int which);
    const Vector4f& GetLightmapST(int which) const;
    void SetLightmapST(const Vector4f& scaleOffset, int which);

protected:
    explicit BaseRenderer(RendererType type);
    void RefreshTransformInfoIfDirty();

    // What the queue build, the record fill and the draw read of every
    // renderer comes first, in the 72 bytes from the vtable pointer (two cache
    // lines; FetchDrawFieldsHead asks for them), the world matrix right
    // after. The offsets are pinned in BaseRenderer.cpp: a field moved out of
    // the block would not be asked for ahead and the loops would wait for it.
    MaterialPropertyBlock* m_CustomProperties; // owned; null until first used
    uint16_t m_LightmapIndex;               // 0xFFFF: none, 0xFFFE: realtime lighting only
    uint16_t m_LightmapIndexDynamic;        // 0xFFFF: none
    RendererType m_RendererType;
    uint8_t m_CastShadows;                  // 0 off, 1 on, 2 two-sided, 3 shadows only
    bool m_ReceiveShadows;
    bool m_TransformDirty;                  // the world matrix must be recomputed
    bool m_BoundsDirty;                     // the local bounds must be recomputed
    int m_ReflectionProbeUsage;             // 0 or less: the default reflection only
    int m_TransformType;
    uint32_t m_SortingKey;
    Vector4f m_LightmapTilingOffset;        // (1, 1, 0, 0)
    Vector4f m_LightmapTilingOffsetDynamic; // (1, 1, 0, 0)
    Matrix4x4f m_WorldMatrix;
    AABB m_WorldAABB;
    AABB m_LocalAABB;
    bool m_Visible;                         // driven by culling
    PPtr<Transform> m_ProbeAnchor;
    int m_LastLightProbeTetIndex = -1;
};
