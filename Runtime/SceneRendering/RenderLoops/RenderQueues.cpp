/*
 * Turns a view's visible nodes into sortable draw entries, one per material slot, split into an
 * opaque and a transparent list at queue 2500. The build walks the nodes in order, asks memory for
 * the ones ahead, and copies what the sorts and passes need out of each renderer and material. A
 * small per-build cache holds what a material contributes, including the choice of replacement
 * subshader. Entries keep raw material and shader pointers plus an index into the caller's node
 * array, so they are only usable while those stay as they were. SetEntryPass later turns an entry
 * back into device state.
 */
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"

#include "Runtime/Core/Math/TransformType.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/RenderLoops/DepthPasses.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Each index must fit in 16 bits, because the static one is not masked and would spill into the
// dynamic half. A static index of 3 with no dynamic one packs to 0xFFFF0003.
uint32_t PackLightmapIndices(const BaseRenderer& renderer)
{
    const int stat = renderer.GetLightmapIndex(kLightmapStatic);
    const int dynamic = renderer.GetLightmapIndex(kLightmapDynamic);
    const uint32_t low = stat < 0 ? 0xFFFFu : static_cast<uint32_t>(stat);
    const uint32_t high = dynamic < 0 ? 0xFFFFu : static_cast<uint32_t>(dynamic);
    return low | (high << 16);
}
}

Orvix::Material* GetDrawnMaterial(BaseRenderer& renderer, int i)
{
    Orvix::Material* material = renderer.GetMaterial(i).Dereference();
    return material != nullptr ? material : Orvix::GetInternalHiddenMaterial();
}

namespace
{
// What an entry takes from its material, looked up once per material and
// queue build instead of once per entry (each lookup goes through the
// instance-ID map, and the shader's through it again).
struct DrawnMaterialInfo
{
    int slotInstanceID;              // the slot's reference the rest was found for
    bool used;
    // Caching the refusal too means that a material without a replacement subshader is tested
    // once, not for each renderer that uses it.
    bool drawn;                      // false: the replacement has no subshader for it
    int queue;
    int subShader;
    Orvix::Material* material;
    const Glintor::RuntimeShader* shader;
    int shaderInstanceID;
    int materialInstanceID;
};

// A few materials, found by the slot's instance ID. It lives for one queue
// build, and is emptied when an object left the instance-ID map since it was
// filled: nothing in the build destroys one, so an ID keeps naming the same
// material, the same shader and queue, for the whole build.
class DrawnMaterialCache
{
public:
    // The view is held by reference and must outlive the cache. The replacement's runtime shader
    // is read once here, so it is fixed for the whole build.
    explicit DrawnMaterialCache(const RenderQueueView& view)
        : m_View(view)
        , m_Replacement(view.replacement != nullptr ? view.replacement->GetRuntimeShader() : nullptr)
        , m_EraseCount(Object::GetInstanceIDEraseCount())
    {
        Clear();
    }

    // Empties the cache when an object left the map since the last call.
    void Validate()
    {
        // The cached records hold raw material and shader pointers, so a changed count has to
        // empty them before the next Find returns one.
        const uint64_t eraseCount = Object::GetInstanceIDEraseCount();
        if (eraseCount != m_EraseCount)
        {
            m_EraseCount = eraseCount;
            Clear();
        }
    }

    // The slot's material as GetDrawnMaterial gives it, with what the entry takes of it; null when none.
    const DrawnMaterialInfo* Find(BaseRenderer& renderer, int slot)
    {
        // The returned record sits in the cache itself, and a later Find may overwrite it, so the
        // caller must copy what it needs before asking for another slot.
        const PPtr<Orvix::Material> reference = renderer.GetMaterial(slot);
        const int id = reference.GetInstanceID();
        // The multiplicative hash keeps the top 4 bits of the 32-bit product, giving a slot from 0
        // to 15: ID 1 goes to slot 9, ID 2 to slot 3. Each ID has just one possible slot, and two
        // IDs sharing it replace each other, which costs a new lookup but no wrong result since
        // the full ID is compared.
        DrawnMaterialInfo& cached = m_Entries[(static_cast<uint32_t>(id) * 2654435761u) >> (32 - kBits)];
        if (cached.used && cached.slotInstanceID == id)
            return &cached;
        Orvix::Material* own = reference.Dereference();
        Orvix::Material* material = own != nullptr ? own : Orvix::GetInternalHiddenMaterial();
        if (material == nullptr)
            return nullptr;
        // A reference that names no material is looked up again next time.
        DrawnMaterialInfo& info = own != nullptr || id == 0 ? cached : m_Uncached;
        // An empty slot (ID 0) is cached with the hidden material. A nonzero ID that did not
        // resolve goes to m_Uncached, which Find does not search, so its material is picked up as
        // soon as it can be found.
        info.slotInstanceID = id;
        info.used = true;
        info.material = material;
        Fill(info);
        return &info;
    }

private:
    enum { kBits = 4 };

    void Clear()
    {
        for (DrawnMaterialInfo& entry : m_Entries)
            entry.used = false;
    }

    void Fill(DrawnMaterialInfo& info) const
    {
        Orvix::Material& material = *info.material;
        // Without a replacement this marker stays, and the pass code later picks the shader's
        // subshader for its own path.
        int subShader = kSubshaderFromShader;
        int queue = material.GetRenderQueue();
        info.drawn = true;
        if (m_View.replacement != nullptr)
        {
            subShader = GetReplacementSubshaderIndex(material, m_View.replacement, m_View.replacementTagID);
            // The tests run in this order so that the count is only read from an existing runtime
            // shader. A custom queue on the material (0 or more) wins over the replacement
            // subshader's queue.
            if (subShader < 0 || m_Replacement == nullptr || subShader >= m_Replacement->GetSubShaderCount())
                info.drawn = false;
            else if (material.GetCustomRenderQueue() < 0)
                queue = m_Replacement->GetSubShaderQueue(subShader);
        }
        info.queue = queue;
        info.subShader = subShader;
        info.shader = m_View.replacement != nullptr ? m_Replacement : material.GetRuntimeShader();
        info.shaderInstanceID =
            m_View.replacement != nullptr ? m_View.replacement->GetInstanceID() : material.GetShaderInstanceID();
        info.materialInstanceID = material.GetInstanceID();
    }

    const RenderQueueView& m_View;
    const Glintor::RuntimeShader* m_Replacement;
    uint64_t m_EraseCount;
    DrawnMaterialInfo m_Entries[1 << kBits];
    DrawnMaterialInfo m_Uncached;
};

BaseRenderer* RendererOfNode(const VisibleRenderNode& node)
{
    return node.renderer != nullptr ? node.renderer->GetSceneRenderer() : nullptr;
}
}

void FetchRenderNodesAhead(const VisibleRenderNode* nodes, int n, int count, RenderNodeFetch what)
{
    // With a step of 4, the call for node 0 touches the scene node of 16, the first fields of 12,
    // the remaining fields of 8 and the material references of 4. Node 16 is then dereferenced at
    // node 4, when its line has had four iterations to arrive. The bounds tests drop the stages
    // one by one near the end of the array.
    const int step = kRenderNodeFetchStep;
    if (n + 4 * step < count && nodes[n + 4 * step].renderer != nullptr)
        __builtin_prefetch(nodes[n + 4 * step].renderer);
    if (n + 3 * step < count)
        if (BaseRenderer* renderer = RendererOfNode(nodes[n + 3 * step]))
        {
            renderer->FetchDrawFieldsHead();
            if (what == kFetchNodeTransforms)
                renderer->FetchTransformFields();
        }
    if (n + 2 * step < count)
        if (BaseRenderer* renderer = RendererOfNode(nodes[n + 2 * step]))
            renderer->FetchDrawFields();
    if (what == kFetchNodeMaterials && n + step < count)
        if (BaseRenderer* renderer = RendererOfNode(nodes[n + step]))
            if (const void* references = renderer->GetMaterialReferencesAddress())
                __builtin_prefetch(references);
}

void BuildRenderQueues(const RenderQueueView& view, const VisibleRenderNode* nodes, int count, RenderQueues& out,
                       bool transparentOnly, const RenderQueueNodeVisitor* visitor)
{
    const Matrix4x4f& m = view.worldToCamera;
    DrawnMaterialCache materials(view);
    for (int n = 0; n < count; ++n)
    {
        FetchRenderNodesAhead(nodes, n, count, kFetchNodeMaterials);
        const VisibleRenderNode& node = nodes[n];
        BaseRenderer* renderer = RendererOfNode(node);
        // The visitor runs before the skip below, so it also sees nodes without a renderer and
        // those that only cast shadows.
        if (visitor != nullptr)
            visitor->visit(visitor->context, n, renderer);
        if (renderer == nullptr || renderer->GetCastShadows() == BaseRenderer::kCastShadowsOnly)
            continue;
        materials.Validate();
        const Vector3f centre = node.worldBounds.GetCenter();
        // This is the third row of the matrix applied to the bounds centre, its camera-space z. It
        // is negative in front of the camera: a centre 5 units ahead gives d = -5 and a viewDepth
        // of 5.
        const float d = centre.x * m[2] + centre.y * m[6] + centre.z * m[10] + m[14];
        const Vector3f toCamera = centre - view.cameraPosition;
        // Both measures grow towards the camera, so one comparison serves both: at 5 units it is
        // -5 by depth or -25 by squared distance. The sorting fudge is subtracted below, so a
        // positive one makes the object sort as if farther away.
        const float distance = view.sortByViewDepth ? d : -SqrMagnitude(toCamera);
        const bool mirrored = (renderer->GetTransformType() & kOddNegativeScaleTransform) != 0;
        const uint32_t lightmaps = PackLightmapIndices(*renderer);
        const int materialCount = renderer->GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            const DrawnMaterialInfo* info = materials.Find(*renderer, i);
            if (info == nullptr || !info->drawn)
                continue;
            RenderQueueEntry entry;
            entry.material = info->material;
            entry.queue = static_cast<int16_t>(info->queue);
            entry.subsetIndex = static_cast<uint16_t>(renderer->GetSubsetIndex(i));
            // The mirrored flag takes bit 15, so subshader 2 on a mirrored node becomes 0x8002.
            // Readers must mask with kSubshaderFromShader before using the index.
            entry.subshaderIndex =
                static_cast<uint16_t>((info->subShader & kSubshaderFromShader) | (mirrored ? kSubshaderMirroredBit : 0));
            entry.materialIndex = static_cast<int16_t>(i);
            entry.lightmapIndices = lightmaps;
            entry.staticBatchIndex = renderer->GetStaticBatchIndex();
            entry.sortDistance = distance - renderer->GetSortingFudge();
            entry.viewDepth = -d;
            entry.nodeIndex = n;
            entry.shader = info->shader;
            entry.shaderInstanceID = info->shaderInstanceID;
            entry.replacement = view.replacement;
            entry.materialInstanceID = info->materialInstanceID;
            entry.extraSortValue = renderer->GetCustomSortValue();
            entry.sortingKey = renderer->GetSortingKey();
            // Queue 2500 still goes to the opaque list and 2501 is the first transparent one. With
            // transparentOnly an opaque entry is built and then dropped.
            if (info->queue > kQueueSplit)
                out.transparent.push_back(entry);
            else if (!transparentOnly)
                out.opaque.push_back(entry);
        }
    }
}

const VertexInputBindings* SetEntryPass(const RenderQueueEntry& entry, int pass, int subShader)
{
    Glintor::GlobalShaderState& globals = Glintor::GetGlobalShaderState();
    if (entry.replacement == nullptr)
        return entry.material->SetPass(pass, globals, subShader);
    return entry.material->SetPassForShader(pass, *entry.replacement, globals, subShader);
}
