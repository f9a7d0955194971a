#include "Runtime/SceneRendering/RenderLoops/RenderQueues.h"

#include "Runtime/Core/Math/TransformType.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/RenderLoops/DepthPasses.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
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

void BuildRenderQueues(const RenderQueueView& view, const VisibleRenderNode* nodes, int count, RenderQueues& out)
{
    const Matrix4x4f& m = view.worldToCamera;
    const Glintor::RuntimeShader* replacement = view.replacement != nullptr ? view.replacement->GetRuntimeShader() : nullptr;
    for (int n = 0; n < count; ++n)
    {
        const VisibleRenderNode& node = nodes[n];
        BaseRenderer* renderer = node.renderer != nullptr ? node.renderer->GetSceneRenderer() : nullptr;
        if (renderer == nullptr || renderer->GetCastShadows() == BaseRenderer::kCastShadowsOnly)
            continue;
        const Vector3f centre = node.worldBounds.GetCenter();
        const float d = centre.x * m[2] + centre.y * m[6] + centre.z * m[10] + m[14];
        const Vector3f toCamera = centre - view.cameraPosition;
        const float distance = view.sortByViewDepth ? d : -SqrMagnitude(toCamera);
        const bool mirrored = (renderer->GetTransformType() & kOddNegativeScaleTransform) != 0;
        const uint32_t lightmaps = PackLightmapIndices(*renderer);
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            Orvix::Material* material = GetDrawnMaterial(*renderer, i);
            if (material == nullptr)
                continue;
            int subShader = kSubshaderFromShader;
            int queue = material->GetRenderQueue();
            if (view.replacement != nullptr)
            {
                subShader = GetReplacementSubshaderIndex(*material, view.replacement, view.replacementTagID);
                if (subShader < 0 || replacement == nullptr || subShader >= replacement->GetSubShaderCount())
                    continue;
                if (material->GetCustomRenderQueue() < 0)
                    queue = replacement->GetSubShaderQueue(subShader);
            }
            RenderQueueEntry entry;
            entry.material = material;
            entry.queue = static_cast<int16_t>(queue);
            entry.subsetIndex = static_cast<uint16_t>(renderer->GetSubsetIndex(i));
            entry.subshaderIndex =
                static_cast<uint16_t>((subShader & kSubshaderFromShader) | (mirrored ? kSubshaderMirroredBit : 0));
            entry.materialIndex = static_cast<int16_t>(i);
            entry.lightmapIndices = lightmaps;
            entry.staticBatchIndex = renderer->GetStaticBatchIndex();
            entry.sortDistance = distance - renderer->GetSortingFudge();
            entry.viewDepth = -d;
            entry.nodeIndex = n;
            entry.shader = view.replacement != nullptr ? replacement : material->GetRuntimeShader();
            entry.shaderInstanceID = view.replacement != nullptr ? view.replacement->GetInstanceID()
                                                                 : material->GetShaderInstanceID();
            entry.replacement = view.replacement;
            entry.materialInstanceID = material->GetInstanceID();
            entry.extraSortValue = renderer->GetCustomSortValue();
            entry.sortingKey = renderer->GetSortingKey();
            (queue <= kQueueSplit ? out.opaque : out.transparent).push_back(entry);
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
