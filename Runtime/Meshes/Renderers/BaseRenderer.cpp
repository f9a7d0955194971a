#include "Runtime/Meshes/Renderers/BaseRenderer.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"

namespace
{
const uint16_t kNoLightmap = 0xFFFF;
const int kMaxLightmapIndex = 65535;
}

BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_LightmapTilingOffsetDynamic(1.0f, 1.0f, 0.0f, 0.0f),
      m_LightmapIndex(kNoLightmap), m_LightmapIndexDynamic(kNoLightmap), m_RendererType(type), m_CastShadows(1),
      m_ReceiveShadows(true), m_Visible(false), m_ReflectionProbeUsage(0), m_TransformDirty(true), m_BoundsDirty(true),
      m_TransformType(0), m_CustomProperties(nullptr), m_SortingKey(0x80008000u)
{
}

BaseRenderer::~BaseRenderer()
{
    delete m_CustomProperties;
}

void BaseRenderer::Render(int, const VertexInputBindings&) {}

void BaseRenderer::RefreshTransformInfoIfDirty()
{
    if (!m_TransformDirty && !m_BoundsDirty)
        return;
    UpdateTransformInfo();
    m_TransformDirty = m_BoundsDirty = false;
}

const AABB& BaseRenderer::GetWorldBounds()
{
    RefreshTransformInfoIfDirty();
    return m_WorldAABB;
}

const Matrix4x4f& BaseRenderer::GetWorldMatrix()
{
    RefreshTransformInfoIfDirty();
    return m_WorldMatrix;
}

int BaseRenderer::GetTransformType()
{
    RefreshTransformInfoIfDirty();
    return m_TransformType;
}

int BaseRenderer::GetLightmapIndex(int which) const
{
    const uint16_t index = which == kLightmapDynamic ? m_LightmapIndexDynamic : m_LightmapIndex;
    return index == kNoLightmap ? -1 : index;
}

void BaseRenderer::SetLightmapIndex(int index, int which)
{
    // 0xFFFF means none, so only -1 asks for it; other negatives wrap high.
    uint16_t stored = kNoLightmap;
    if (index != -1 && static_cast<uint32_t>(index) >= static_cast<uint32_t>(kMaxLightmapIndex))
        ErrorString(Format("Lightmap index must be less than %d", kMaxLightmapIndex).c_str());
    else if (index != -1)
        stored = static_cast<uint16_t>(index);
    (which == kLightmapDynamic ? m_LightmapIndexDynamic : m_LightmapIndex) = stored;
}

const Vector4f& BaseRenderer::GetLightmapST(int which) const
{
    return which == kLightmapDynamic ? m_LightmapTilingOffsetDynamic : m_LightmapTilingOffset;
}

void BaseRenderer::SetLightmapST(const Vector4f& scaleOffset, int which)
{
    (which == kLightmapDynamic ? m_LightmapTilingOffsetDynamic : m_LightmapTilingOffset) = scaleOffset;
}
