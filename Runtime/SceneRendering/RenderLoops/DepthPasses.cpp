/*
 * Draws a camera's visible nodes as depth, through shadow-caster passes, or with the passes of a
 * replacement shader. Both ways collect one entry per drawable material slot of a node, sort the
 * entries, then draw them in order with the current camera's view. The depth pass hands
 * neighbouring entries of equal state to a PassBatcher, while the replacement pass draws entry by
 * entry. The camera-level functions take nodes, tag and shader from the cull results and feed
 * these two. Draws depend on global keywords and device state, so each set-up has to come before
 * the draws that rely on it.
 */
#include "Runtime/SceneRendering/RenderLoops/DepthPasses.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/RenderLoops/PassBatcher.h"
#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
const char kDepthNormalsShaderName[] = "Hidden/Camera-DepthNormalTexture";
const char kDepthNormalsTag[] = "RenderType";

// One material slot of one renderer, copied about by the sort. Its pointers are borrowed and need
// to last only until the pass that built the list returns.
struct PassListEntry
{
    uint32_t sortKey;
    int subShader;
    Orvix::Material* material;
    BaseRenderer* renderer;
    const RunNodeRecord* record; // the renderer's; null: read the renderer
    const NodeDrawInfo* mesh;    // beside the record; null: the batcher asks the renderer
    uint32_t propertiesHash;     // of the renderer's own shader properties
    Shader* shader; // the replacement, or null for the material's own
    int subsetIndex;
    // Unlike sortKey, this comes straight from the renderer. The replacement pass compares it
    // first; the depth pass fills it but sorts without it.
    uint32_t sortingKey;
    uint16_t extraSortValue;
    float lodFade; // the node's, set up before its draw as in the frame's own passes
};

// A pass's list is kept from call to call, so a warm frame takes nothing
// from the heap; a call made while another holds it takes a list of its own.
class KeptPassList
{
public:
    // Both initialisers read `held` before the body sets it. The first holder gets the kept
    // vector, whose capacity survives clear(); a nested one finds the flag set, falls back to
    // m_Own and leaves m_Held null.
    explicit KeptPassList(std::vector<PassListEntry>& kept, bool& held)
        : m_List(held ? m_Own : kept), m_Held(held ? nullptr : &held)
    {
        if (m_Held != nullptr)
            *m_Held = true;
        m_List.clear();
    }
    // Only the holder that set the flag clears it. If a nested holder did so, the next call could
    // take the kept list while the outer pass is still walking it.
    ~KeptPassList()
    {
        if (m_Held != nullptr)
            *m_Held = false;
    }
    // A copy would clear the flag a second time, and its m_List could refer to the other object's
    // m_Own.
    KeptPassList(const KeptPassList&) = delete;
    KeptPassList& operator=(const KeptPassList&) = delete;

    std::vector<PassListEntry>& List() { return m_List; }

private:
    std::vector<PassListEntry> m_Own;
    std::vector<PassListEntry>& m_List;
    bool* m_Held;
};

// What the depth pass sets up before a draw is the same for both. LOD fades
// must be equal, so a batch draws with the fade each of its objects has.
bool SameDepthDrawState(const PassListEntry& a, const PassListEntry& b)
{
    return a.material == b.material && a.shader == b.shader && a.subShader == b.subShader &&
           a.lodFade == b.lodFade && a.propertiesHash == b.propertiesHash;
}

// The node's depth along the camera's view axis (negative in front).
float ViewZ(const VisibleRenderNode& node, const Matrix4x4f& m)
{
    // Elements 2, 6, 10 and 14 form the third row of a column-major matrix, so only the view-space
    // z is worked out. With an identity matrix a centre at (0, 0, -5) gives -5.
    const Vector3f c = node.worldBounds.GetCenter();
    return c.x * m[2] + c.y * m[6] + c.z * m[10] + m[14];
}

// Null both for a node without a client and for a client that has no scene renderer; the passes
// skip such nodes.
BaseRenderer* RendererOf(const VisibleRenderNode& node)
{
    return node.renderer != nullptr ? node.renderer->GetSceneRenderer() : nullptr;
}

// The material holds its shader by instance ID, so the result is null when the ID no longer
// resolves to a Shader, and callers have to check.
Shader* ShaderOf(const Orvix::Material& material)
{
    return ObjectCast<Shader>(Object::IDToPointer(material.GetShaderInstanceID()));
}

// The drawn shader keeps its objects apart (always, or while they fade).
bool BatchingDisabled(const PassListEntry& entry)
{
    const Shader* shader = entry.shader != nullptr ? entry.shader : ShaderOf(*entry.material);
    return shader != nullptr && shader->IsBatchingDisabled(entry.lodFade);
}

// Without a current camera the identity is used, so sorting and drawing then take world space as
// view space.
Matrix4x4f CurrentWorldToCamera()
{
    CameraManager* cameras = GetCameraManagerPtr();
    Camera* camera = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    Matrix4x4f m;
    if (camera != nullptr)
        m = camera->GetWorldToCameraMatrix();
    else
        m.SetIdentity();
    return m;
}

// The bias belongs to shadow maps. The depth pass borrows the shadow-caster passes, and a bias
// left in place would shift the depth they write for the camera.
void SetNoCasterBias()
{
    int index = -1;
    if (LookupBuiltinVector("orvix_LightShadowBias", index))
        GetGfxDevice().GetBuiltinParamValues().SetVector(index, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

// -1 stands for "no tag" and makes GetReplacementSubshaderIndex pick subshader 0 for every
// material.
int TagIDOf(const char* tag)
{
    return tag != nullptr && tag[0] != '\0' ? GetShaderTagID(tag) : -1;
}
}

// For negative depths a larger magnitude gives larger bits, so nearer nodes sort first within one
// subshader and static batch. The depth is coarse: -10 gives 0x304 and -12 gives 0x305, while -8
// shares the step of -10. A positive depth has a clear sign bit and sorts ahead of negative ones.
// Fields are masked, so a static batch index of -1 becomes 255, and material IDs 10 and 74 both
// give 5. Equal keys therefore don't prove equal state.
uint32_t DepthPassSortKey(int subShader, int staticBatchIndex, float viewZ, int materialInstanceID)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &viewZ, sizeof(bits));
    return (static_cast<uint32_t>(subShader & 0x1F) << 27) | ((static_cast<uint32_t>(staticBatchIndex) & 0xFFu) << 19) |
           ((bits >> 22) << 9) | (((static_cast<uint32_t>(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

int GetReplacementSubshaderIndex(Orvix::Material& material, Shader* replacement, int tagID)
{
    if (replacement == nullptr)
        return material.GetActiveSubShaderIndex();
    if (tagID < 0)
        return 0;
    // The value is read from the material being drawn and then matched against the replacement's
    // subshaders. A material without the tag returns -1, and its slot is left out.
    const char* value = material.GetTag(GetShaderTagName(tagID), true, nullptr);
    if (value == nullptr)
        return -1;
    return replacement->FindSubShaderWithTag(tagID, GetShaderTagID(value));
}

void RenderDepthPass(const VisibleRenderNode* nodes, int count, Shader* replacement, const char* tag,
                     const RunNodeRecord* records, const NodeDrawInfo* meshes)
{
    const Matrix4x4f worldToCamera = CurrentWorldToCamera();
    const int tagID = TagIDOf(tag);
    static std::vector<PassListEntry> s_Kept;
    static bool s_Held = false;
    KeptPassList kept(s_Kept, s_Held);
    std::vector<PassListEntry>& list = kept.List();
    // Half the node count is only a starting capacity: 100 nodes reserve 51 entries, and the list
    // still grows when nodes have several materials.
    list.reserve(static_cast<size_t>(count / 2 + 1));
    for (int n = 0; n < count; ++n)
    {
        // Records and meshes run parallel to the nodes, so index n has to mean the same node in
        // all three arrays.
        const RunNodeRecord* record = records != nullptr ? &records[n] : nullptr;
        BaseRenderer* renderer = record != nullptr ? record->renderer : RendererOf(nodes[n]);
        if (renderer == nullptr)
            continue;
        if (record != nullptr ? (record->flags & kRunNodeShadowsOnly) != 0
                              : renderer->GetCastShadows() == BaseRenderer::kCastShadowsOnly)
            continue;
        // Hashed once per renderer and shared by the entries of all its materials.
        const uint32_t propertiesHash = record != nullptr ? record->propertiesHash : RendererPropertiesHash(*renderer);
        const float z = ViewZ(nodes[n], worldToCamera);
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            Orvix::Material* material = renderer->GetMaterial(i).Dereference();
            if (material == nullptr || material->GetRenderQueue() > kQueueSplit)
                continue;
            const int s = GetReplacementSubshaderIndex(*material, replacement, tagID);
            if (s < 0)
                continue;
            // `drawn` serves the test below. The entry stores `replacement` itself, so a null
            // there still tells the draw loop to use the material's own shader.
            Shader* drawn = replacement != nullptr ? replacement : ShaderOf(*material);
            int passIndex = 0;
            // A subshader without a shadow-caster pass has nothing to write depth with, so its
            // slot gets no entry; passIndex is only a required output.
            if (drawn == nullptr || drawn->GetShadowCasterPass(s, passIndex) == nullptr)
                continue;
            // The initialiser is positional and has to follow the field order of PassListEntry. A
            // mesh is passed only together with a record, because only the batcher's record path
            // takes one.
            list.push_back(PassListEntry{DepthPassSortKey(s, renderer->GetStaticBatchIndex(), z, material->GetInstanceID()),
                                         s, material, renderer, record,
                                         record != nullptr && meshes != nullptr ? &meshes[n] : nullptr,
                                         propertiesHash, replacement,
                                         renderer->GetSubsetIndex(i), renderer->GetSortingKey(), 0, nodes[n].lodFade});
        }
    }
    // Entries with equal keys may end up in any order. That can split a batch but not mix states,
    // since the draw loop compares the full state of neighbours.
    std::sort(list.begin(), list.end(),
              [](const PassListEntry& a, const PassListEntry& b) { return a.sortKey < b.sortKey; });

    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera);
    SetNoCasterBias();
    // `keywords` is a reference to the global mask and `saved` a copy of it, so the assignment at
    // the end restores the mask.
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    const KeywordMask saved = keywords;
    // The caster keywords have to be in the mask before the first pass set-up, which is given the
    // global shader state.
    SetShadowsKeywords(keywords, kLightTypeDirectional, 1, false, true);
    // Entries of one material, shader, subshader, own properties and LOD
    // fade share the pass set up for the first; runs of them are batched.
    dynamic_array<RenderNode> runNodes(kMemTempAlloc);
    PassBatcher batcher(runNodes);
    // Points into the list, which must not grow or be reordered from here on.
    const PassListEntry* last = nullptr;
    const VertexInputBindings* bindings = nullptr;
    for (const PassListEntry& entry : list)
    {
        if (last == nullptr || !SameDepthDrawState(*last, entry))
        {
            // Queued draws rely on the state set for their own entries, so they have to go out
            // before it changes. Entries with fades 1, 1 and 0.5 give two set-ups, with the first
            // two drawn before the second.
            batcher.Flush();
            last = &entry;
            // SetupLODFade changes the fade keywords as well as the device value, so it comes
            // before the pass is set from the global state.
            SetupLODFade(entry.lodFade);
            if (entry.shader == nullptr)
                bindings = entry.material->SetShadowCasterPass(entry.subShader, Glintor::GetGlobalShaderState());
            else
                bindings = entry.material->SetShadowCasterPassForShader(*entry.shader, Glintor::GetGlobalShaderState(),
                                                                        entry.subShader);
        }
        // A failed set-up leaves null bindings for the whole run of equal state, so its remaining
        // entries are skipped without another try.
        if (bindings == nullptr)
            continue;
        if (entry.record != nullptr)
            batcher.Add(*entry.record, entry.subsetIndex, *bindings, !BatchingDisabled(entry), entry.mesh);
        else
            batcher.Add(*entry.renderer, entry.subsetIndex, *bindings, !BatchingDisabled(entry));
    }
    // The last batch has to be drawn while its keywords still hold. Restoring the mask afterwards
    // also undoes the fade keywords set along the way.
    batcher.Flush();
    keywords = saved;
}

// Unlike the depth pass, this one keeps shadows-only renderers and late render queues, and it
// draws all passes of the chosen subshader.
void RenderReplacementPass(const VisibleRenderNode* nodes, int count, Shader& replacement, const char* tag)
{
    const Matrix4x4f worldToCamera = CurrentWorldToCamera();
    const int tagID = TagIDOf(tag);
    // This pair is separate from the depth pass's, so one pass running inside the other doesn't
    // compete for its list.
    static std::vector<PassListEntry> s_Kept;
    static bool s_Held = false;
    KeptPassList kept(s_Kept, s_Held);
    std::vector<PassListEntry>& list = kept.List();
    list.reserve(static_cast<size_t>(count / 4 + 1));
    for (int n = 0; n < count; ++n)
    {
        BaseRenderer* renderer = RendererOf(nodes[n]);
        if (renderer == nullptr)
            continue;
        const float z = ViewZ(nodes[n], worldToCamera);
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            Orvix::Material* material = GetDrawnMaterial(*renderer, i);
            if (material == nullptr)
                continue;
            const int s = GetReplacementSubshaderIndex(*material, &replacement, tagID);
            if (s < 0)
                continue;
            // The null record, null mesh and zero hash are placeholders: they serve batching,
            // which this pass doesn't do.
            list.push_back(PassListEntry{DepthPassSortKey(s, renderer->GetStaticBatchIndex(), z, material->GetInstanceID()),
                                         s, material, renderer, nullptr, nullptr, 0, &replacement, renderer->GetSubsetIndex(i),
                                         renderer->GetSortingKey(), renderer->GetCustomSortValue(), nodes[n].lodFade});
        }
    }
    std::sort(list.begin(), list.end(), [](const PassListEntry& a, const PassListEntry& b) {
        // The renderer's own sorting key outranks state and depth, so key 1 draws before key 2
        // however far away it is. The custom sort value only settles ties of the packed key.
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.extraSortValue < b.extraSortValue;
    });

    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera);
    for (const PassListEntry& entry : list)
    {
        SetupLODFade(entry.lodFade);
        // An entry finishes all its passes before the next entry starts. A pass that can't be set
        // up is skipped alone, and the later ones are still tried.
        for (int p = 0; p < replacement.GetPassCount(entry.subShader); ++p)
        {
            const VertexInputBindings* bindings =
                entry.material->SetPassForShader(p, replacement, Glintor::GetGlobalShaderState(), entry.subShader);
            if (bindings == nullptr)
                continue;
            device.SetWorldMatrixAndWinding(entry.renderer->GetWorldMatrix(), entry.renderer->GetTransformType());
            entry.renderer->Render(entry.subsetIndex, *bindings);
        }
    }
}

namespace
{
// Null when the script mapper is absent, the name isn't found or the shader is unsupported; the
// depth-normals pass then draws nothing.
Shader* DepthNormalsShader()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->LookupShaderByName(kDepthNormalsShaderName) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

const dynamic_array<VisibleRenderNode>* VisibleNodes(CameraCullingResults& results)
{
    return results.sceneOutput != nullptr ? &results.sceneOutput->scene.nodes : nullptr;
}

// An ID of 0 means no replacement was asked for. With null, RenderDepthPass uses the materials'
// own shaders and the tag has no effect.
Shader* ReplacementOf(const CameraCullingResults& results)
{
    if (results.shaderReplace.shaderInstanceID == 0)
        return nullptr;
    return ObjectCast<Shader>(Object::IDToPointer(results.shaderReplace.shaderInstanceID));
}
}

bool CameraDepthNormalsShaderSupported()
{
    return DepthNormalsShader() != nullptr;
}

void RenderCameraDepth(CameraCullingResults& results)
{
    const dynamic_array<VisibleRenderNode>* nodes = VisibleNodes(results);
    // GetViewRunRecords refills the records when outside code ran since they were filled, and
    // sizes them to the node list, as RenderDepthPass needs.
    if (nodes != nullptr)
        RenderDepthPass(nodes->data(), static_cast<int>(nodes->size()), ReplacementOf(results),
                        results.shaderReplace.tag.c_str(), GetViewRunRecords(results), GetViewRunMeshes(results));
}

void RenderDepthNormalsPass(const VisibleRenderNode* nodes, int count)
{
    if (Shader* shader = DepthNormalsShader())
        RenderReplacementPass(nodes, count, *shader, kDepthNormalsTag);
}

void RenderCameraDepthNormals(CameraCullingResults& results)
{
    if (const dynamic_array<VisibleRenderNode>* nodes = VisibleNodes(results))
        RenderDepthNormalsPass(nodes->data(), static_cast<int>(nodes->size()));
}
