/*
 * Implements the state shared by drawables: a lazily refreshed transform and bounds cache, the
 * lightmap slots and the owned property block. The getters for world bounds, world matrix and
 * transform type first run RefreshTransformInfoIfDirty, which calls the derived
 * UpdateTransformInfo when either dirty flag is set. Both flags start set, so the first such call
 * fills the cache.
 */
#include "Runtime/Meshes/Renderers/BaseRenderer.h"

#include <cstddef>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"

namespace
{
const uint16_t kNoLightmap = 0xFFFF;
const int kMaxLightmapIndex = 65535;
}

// The starting sorting key 0x80008000 is layer value 0 and order 0, each with 0x8000 added.
BaseRenderer::BaseRenderer(RendererType type)
    : m_CustomProperties(nullptr), m_LightmapIndex(kNoLightmap), m_LightmapIndexDynamic(kNoLightmap),
      m_RendererType(type), m_CastShadows(1), m_ReceiveShadows(true), m_TransformDirty(true), m_BoundsDirty(true),
      m_ReflectionProbeUsage(0), m_TransformType(0), m_SortingKey(0x80008000u),
      m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_LightmapTilingOffsetDynamic(1.0f, 1.0f, 0.0f, 0.0f),
      m_Visible(false)
{
    // The loops ask the memory for the head block and the transform's 128
    // bytes ahead by these offsets (see the fields): pinned so that a field
    // moved elsewhere shows here instead of as a silent wait in every frame.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(BaseRenderer, m_LightmapTilingOffsetDynamic) + sizeof(Vector4f) <= kDrawFieldsHeadBytes,
                  "the fields the loops read lie in the head block");
    static_assert(offsetof(BaseRenderer, m_SortingKey) < kDrawFieldsHeadBytes &&
                      offsetof(BaseRenderer, m_CustomProperties) < kDrawFieldsHeadBytes,
                  "the fields the loops read lie in the head block");
    // With 8-byte pointers the dirty flag sits at byte 26, so the matrix has to end by byte 154.
    static_assert(offsetof(BaseRenderer, m_TransformType) > offsetof(BaseRenderer, m_TransformDirty) &&
                      offsetof(BaseRenderer, m_BoundsDirty) > offsetof(BaseRenderer, m_TransformDirty) &&
                      offsetof(BaseRenderer, m_WorldMatrix) + sizeof(Matrix4x4f) <=
                          offsetof(BaseRenderer, m_TransformDirty) + 128,
                  "the transform's flags, type and matrix lie in the 128 bytes from the dirty flag");
#pragma GCC diagnostic pop
}

BaseRenderer::~BaseRenderer()
{
    // Done here because the header merely forward-declares the block, and delete needs the
    // complete type to run its destructor.
    delete m_CustomProperties;
}

void BaseRenderer::Render(int, const VertexInputBindings&) {}

void BaseRenderer::RefreshTransformInfoIfDirty()
{
    if (!m_TransformDirty && !m_BoundsDirty)
        return;
    UpdateTransformInfo();
    // Cleared after the update, since UpdateTransformInfo reads the flags to decide what to
    // recompute.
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
    // 0xFFFE is not treated as none: it comes back as 65534.
    return index == kNoLightmap ? -1 : index;
}

void BaseRenderer::SetLightmapIndex(int index, int which)
{
    // 0xFFFF means none, so only -1 asks for it; other negatives wrap high.
    uint16_t stored = kNoLightmap;
    // The unsigned comparison catches both ends: 65534 is stored, while 65535 and -2 (4294967294
    // unsigned) report an error and leave the slot at none.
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
