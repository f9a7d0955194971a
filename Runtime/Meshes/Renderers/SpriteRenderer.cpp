/*
 * Draws sprites with their tint and keeps each renderer's bounds, transform type and main texture
 * in step with its sprite. The texture travels in the renderer's property block, refreshed when a
 * sprite is assigned or the object is loaded. Render writes one sprite's vertices and indices into
 * the dynamic vertex buffer, while RenderMultiple groups nodes under an index budget and lets the
 * device place each sprite by its node's world matrix. Both paths share the channel mask and
 * layout code. The property names and the default material are file-wide state, set up by class
 * initialisation and the graphics-initialised event.
 */
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"

#include <cstring>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// Sprites never flip their winding: the low transform-type bits say "uniform
// scale" whatever the scale's sign.
const int kSpriteTransformTypeLowBits = 2;

// Empty until the graphics-initialised event has loaded the material; a Reset before that stores
// an empty reference in the slot.
PPtr<Orvix::Material> s_DefaultSpriteMaterial;
int s_MainTexName = -1;
int s_MainTexTexelSizeName = -1;

Object* SpriteRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SpriteRenderer>(label);
}

void LoadDefaultSpriteMaterial()
{
    s_DefaultSpriteMaterial =
        GetBuiltinResource<Orvix::Material>(ClassID_Material, kSpriteDefaultMaterialName);
}

// The interleaved vertex layout of a sprite channel mask, in channel order;
// answers the stride.
uint32_t BuildSpriteChannelLayout(uint32_t mask, ChannelLayout& out)
{
    // Channels outside the mask stay zeroed, so their dimension is 0.
    memset(&out, 0, sizeof(out));
    uint32_t offset = 0;
    auto add = [&](int channel, int format, int dimension, uint32_t bytes) {
        if ((mask & (1u << channel)) == 0)
            return;
        out.channels[channel] = {0, static_cast<uint8_t>(offset), static_cast<uint8_t>(format),
                                 static_cast<uint8_t>(dimension)};
        offset += bytes;
    };
    // The order of these calls fixes the offsets and must match the write order in
    // WriteSpriteVertices. With all five channels the offsets are 0, 12, 24, 28 and 36 and the
    // stride is 52; with position, colour and texture coordinate alone they are 0, 12 and 16,
    // stride 24.
    add(kShaderChannelVertex, kChannelFormatFloat, 3, 12);
    add(kShaderChannelNormal, kChannelFormatFloat, 3, 12);
    add(kShaderChannelColor, kChannelFormatByte, 4, 4);
    add(kShaderChannelTexCoord0, kChannelFormatFloat, 2, 8);
    add(kShaderChannelTangent, kChannelFormatFloat, 4, 16);
    return offset;
}

// Writes the sprite's vertices in the layout of the mask, by the matrix.
void WriteSpriteVertices(uint8_t* out, const SpriteVertex* vertices, uint32_t count, const Matrix4x4f& matrix,
                         uint32_t mask, ColorRGBA32 color)
{
    // The normal is the matrix's negated Z axis and the tangent its X axis; both are worked out
    // once and repeated for each vertex.
    const Vector3f axisZ = matrix.GetAxisZ();
    const Vector3f normal(-axisZ.x, -axisZ.y, -axisZ.z);
    const Vector3f tangentAxis = matrix.GetAxisX();
    const float tangent[4] = {tangentAxis.x, tangentAxis.y, tangentAxis.z, -1.0f};
    for (uint32_t i = 0; i < count; ++i)
    {
        // Position, colour and texture coordinate are written whatever the mask says, so the mask
        // must contain these three. Without one of them the stride would be shorter than the bytes
        // written per vertex.
        const Vector3f position = matrix.MultiplyPoint3(vertices[i].pos);
        memcpy(out, &position, 12);
        out += 12;
        if ((mask & (1u << kShaderChannelNormal)) != 0)
        {
            memcpy(out, &normal, 12);
            out += 12;
        }
        memcpy(out, &color, 4);
        out += 4;
        memcpy(out, &vertices[i].uv, 8);
        out += 8;
        if ((mask & (1u << kShaderChannelTangent)) != 0)
        {
            memcpy(out, tangent, 16);
            out += 16;
        }
    }
}

Sprite* ResolveSprite(const RenderNode& node)
{
    SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(node.renderer);
    return renderer != nullptr ? renderer->GetSprite().Dereference() : nullptr;
}

// The totals must cover exactly what the loop submits. Nodes without geometry may lie inside the
// range; they are left out here by the same GetGeometryCounts test that left them out of the
// caller's totals.
void RenderSpriteBatch(const RenderNode* nodes, int nodeCount, uint32_t indexTotal, uint32_t vertexTotal,
                       const VertexInputBindings& bindings)
{
    if (indexTotal == 0 || vertexTotal == 0 || nodeCount <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const SpriteRenderer* first = ObjectCast<SpriteRenderer>(nodes[0].renderer);
    // One block is set for the whole batch, so nodes passed in together must share their texture
    // and other properties.
    if (first != nullptr && first->GetCustomProperties() != nullptr)
        device.SetShaderProperties(*first->GetCustomProperties());
    const uint32_t mask = GetSpriteChannelMask(bindings);
    ChannelLayout layout;
    const uint32_t stride = BuildSpriteChannelLayout(mask, layout);
    // A threaded device replays the batch later, reading the sprites' data in
    // place: each sprite waits for this fence before that data changes.
    const uint32_t fence = device.NextCpuFenceId();
    device.BeginDynamicBatching(bindings, mask, stride, device.GetVertexDeclaration(layout), vertexTotal, indexTotal,
                                kPrimitiveTriangles);
    const int colorSpace = GetActiveColorSpace();
    for (int i = 0; i < nodeCount; ++i)
    {
        const SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(nodes[i].renderer);
        const Sprite* sprite = ResolveSprite(nodes[i]);
        uint32_t vertexCount = 0, indexCount = 0;
        if (renderer == nullptr || sprite == nullptr || !renderer->GetGeometryCounts(vertexCount, indexCount))
            continue;
        const ColorRGBA32 color = SpriteRenderer::ComputeTintColor(renderer->GetColor(), colorSpace);
        uint32_t packed;
        memcpy(&packed, &color, 4);
        // Marked before the device gets the pointers, because the vertex and index arrays are
        // passed by address.
        sprite->MarkReadByDevice(fence);
        const SpriteRenderData& data = sprite->GetRenderData();
        device.DynamicBatchSprite(nodes[i].worldMatrix, data.vertices.data(), vertexCount, data.indices.data(),
                                  indexCount, packed);
    }
    device.EndDynamicBatching(kSpriteTransformTypeLowBits);
    // Places the fence whose id the sprites were given. It has to follow the end of the batch, or
    // a sprite could count as released while its data is still to be read.
    device.PlaceCpuFence();
}
}

SpriteRenderer::SpriteRenderer(MemLabelIdentifier label) : Renderer(label, kRendererSprite), m_Color(1.0f, 1.0f, 1.0f, 1.0f)
{
    m_CastShadows = 0;
    m_ReceiveShadows = false;
}

SpriteRenderer::~SpriteRenderer() {}

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
}

IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)
INSTANTIATE_OBJECT_TRANSFER(SpriteRenderer)

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    // Set after the base Reset so that the sprite's values win over whatever the base stores
    // there.
    m_CastShadows = 0;
    m_ReceiveShadows = false;
    // The slot has to exist first, since SetMaterial writes to the index unchecked.
    SetMaterialCount(1);
    SetMaterial(s_DefaultSpriteMaterial, 0);
}

void SpriteRenderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Renderer::OnCreatedOrLoaded(mode);
    // Loading fills m_Sprite directly, bypassing SetSprite, so the steps that follow a sprite
    // change are made up for here.
    SetDirty();
    UpdateSpriteTexture();
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    // Assigning the same sprite again changes nothing, so a new texture inside that sprite is not
    // picked up by this call.
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    SetDirty();
    UpdateSpriteTexture();
}

void SpriteRenderer::UpdateSpriteTexture()
{
    const Sprite* sprite = m_Sprite.Dereference();
    // The block keeps the previous texture when the sprite is gone; nothing is drawn with it,
    // because GetGeometryCounts fails without a sprite.
    if (sprite == nullptr)
        return;
    MaterialPropertyBlock& block = GetOrCreatePropertyBlock();
    SetMainTexProperties(block, sprite->GetTexture());
    block.ComputeHash();
}

// The shared test for whether there is anything to draw. A missing sprite, or one without vertices
// or indices, gives false and both counts 0.
bool SpriteRenderer::GetGeometryCounts(uint32_t& outVertices, uint32_t& outIndices) const
{
    outVertices = outIndices = 0;
    const Sprite* sprite = m_Sprite.Dereference();
    if (sprite == nullptr || sprite->GetRenderData().vertices.empty() || sprite->GetRenderData().indices.empty())
        return false;
    outVertices = static_cast<uint32_t>(sprite->GetRenderData().vertices.size());
    outIndices = static_cast<uint32_t>(sprite->GetRenderData().indices.size());
    return true;
}

void SpriteRenderer::UpdateTransformInfo()
{
    // Read before the base call, which may clear the flag while it recomputes the transform.
    const bool transformWasDirty = m_TransformDirty;
    Renderer::UpdateTransformInfo();
    // Replaces the low three bits and keeps the rest: a type of 13 becomes 8 | 2 = 10.
    if (transformWasDirty)
        m_TransformType = (m_TransformType & ~7) | kSpriteTransformTypeLowBits;
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = m_Sprite.Dereference();
    // Without a sprite the bounds shrink to a point at the local origin.
    m_LocalAABB = sprite != nullptr ? CalculateSpriteBounds(*sprite) : AABB(Vector3f::zero, Vector3f::zero);
}

// In linear colour space red, green and blue are converted before packing to bytes; alpha is
// coverage, not light, and stays as it is.
ColorRGBA32 SpriteRenderer::ComputeTintColor(const ColorRGBAf& color, int colorSpace)
{
    ColorRGBAf tint = color;
    if (colorSpace == kLinearColorSpace)
    {
        tint.r = GammaToLinearSpace(tint.r);
        tint.g = GammaToLinearSpace(tint.g);
        tint.b = GammaToLinearSpace(tint.b);
    }
    return ColorRGBA32::FromColor(tint);
}

void SpriteRenderer::Render(int, const VertexInputBindings& bindings)
{
    const Sprite* sprite = m_Sprite.Dereference();
    uint32_t vertexCount = 0, indexCount = 0;
    if (sprite == nullptr || !GetGeometryCounts(vertexCount, indexCount))
        return;
    const uint32_t mask = GetSpriteChannelMask(bindings);
    ChannelLayout layout;
    const uint32_t stride = BuildSpriteChannelLayout(mask, layout);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    void* vertexMemory = nullptr;
    uint16_t* indexMemory = nullptr;
    // No memory was handed out on failure, so the sprite is skipped for this draw.
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &vertexMemory, &indexMemory))
        return;
    const SpriteRenderData& data = sprite->GetRenderData();
    WriteSpriteVertices(static_cast<uint8_t*>(vertexMemory), data.vertices.data(), vertexCount, Matrix4x4f(), mask,
                        ComputeTintColor(m_Color, GetActiveColorSpace()));
    memcpy(indexMemory, data.indices.data(), size_t(indexCount) * sizeof(uint16_t));
    // The chunk is released with the counts really written, after the last write and before the
    // draw that reads it.
    vbo.ReleaseChunk(vertexCount, indexCount);
    if (m_CustomProperties != nullptr)
        device.SetShaderProperties(*m_CustomProperties);
    vbo.DrawChunk(bindings, device.GetVertexDeclaration(layout));
}

// Fills batches greedily in node order, so the drawing order is kept. If the budget were 12
// indices, five sprites of 6 indices each would go out as batches of 2, 2 and 1.
void SpriteRenderer::RenderMultiple(const RenderNode* nodes, int nodeCount, bool, const VertexInputBindings& bindings)
{
    int batchStart = 0;
    uint32_t vertexTotal = 0, indexTotal = 0;
    int i = 0;
    while (i < nodeCount)
    {
        const SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(nodes[i].renderer);
        uint32_t vertexCount = 0, indexCount = 0;
        if (renderer == nullptr || !renderer->GetGeometryCounts(vertexCount, indexCount))
        {
            // The node is passed over but stays inside the current range; RenderSpriteBatch skips
            // it again.
            ++i;
            continue;
        }
        if (indexTotal + indexCount <= kMaxBatchIndices)
        {
            indexTotal += indexCount;
            vertexTotal += vertexCount;
            ++i;
            continue;
        }
        if (indexTotal > 0)
        {
            RenderSpriteBatch(nodes + batchStart, i - batchStart, indexTotal, vertexTotal, bindings);
            batchStart = i;
            // i is not advanced: the node that did not fit is tried again against an empty batch,
            // where it either starts the next one or goes alone.
            indexTotal = vertexTotal = 0;
            continue;
        }
        // One sprite over the budget goes alone.
        RenderSpriteBatch(nodes + i, 1, indexCount, vertexCount, bindings);
        ++i;
        batchStart = i;
    }
    // The loop draws a batch only when a later sprite overflows it, so the last one is still
    // waiting here.
    if (indexTotal > 0)
        RenderSpriteBatch(nodes + batchStart, nodeCount - batchStart, indexTotal, vertexTotal, bindings);
}

// Writes both properties even for a null texture, with a default id and zero sizes, so that
// nothing of an earlier texture remains. The caller recomputes the block's hash afterwards. The
// property names must have been interned by InitializeClass_SpriteRenderer.
void SetMainTexProperties(MaterialPropertyBlock& block, const Texture2D* texture)
{
    float texelSize[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    TextureID id;
    if (texture != nullptr)
    {
        id = texture->GetTextureID();
        texelSize[0] = texture->GetTexelSizeX();
        texelSize[1] = texture->GetTexelSizeY();
        texelSize[2] = static_cast<float>(texture->GetDataWidth());
        texelSize[3] = static_cast<float>(texture->GetDataHeight());
    }
    block.SetTexture(s_MainTexName, kTexDim2D, id);
    block.SetVector(s_MainTexTexelSizeName, texelSize);
}

uint32_t GetSpriteChannelMask(const VertexInputBindings& bindings)
{
    return GetSpriteVertexChannels(bindings.channelMask);
}

void RegisterClass_SpriteRenderer()
{
    // The base class record has to exist before a derived class is registered under it.
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_SpriteRenderer, ClassID_Renderer, "SpriteRenderer", sizeof(SpriteRenderer),
                          &SpriteRendererFactory, false, true);
}

void InitializeClass_SpriteRenderer()
{
    s_MainTexName = FastPropertyName::Intern("_MainTex");
    s_MainTexTexelSizeName = FastPropertyName::Intern("_MainTex_TexelSize");
    // The names can be interned right away, but the material is loaded only once graphics is up,
    // hence the callback.
    AddEngineEventCallback(kEngineEventGraphicsInitialized, &LoadDefaultSpriteMaterial);
}

void CleanupClass_SpriteRenderer()
{
    s_DefaultSpriteMaterial = PPtr<Orvix::Material>();
}
