#pragma once
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Meshes/Renderers/Renderer.h"

class Sprite;
class Texture2D;
class MaterialPropertyBlock;

// The built-in material a new sprite renderer draws with.
const char* const kSpriteDefaultMaterialName = "Sprites-Default.mat";

// Class 212: draws one sprite's mesh tinted by a colour, alone through the
// device's dynamic buffer or with other sprite renderers of one material
// through its dynamic batching. The sprite's texture travels in the
// renderer's property block, so every sprite can share one material.
class SpriteRenderer : public Renderer
{
public:
    explicit SpriteRenderer(MemLabelIdentifier label);
    ~SpriteRenderer() override;

    ORVIX_DECLARE_CLASS_ID(SpriteRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    // Nothing happens when the sprite is the stored one.
    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    // Read at every draw; authored in gamma space.
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    void UpdateSpriteTexture();
    // The sprite's vertex and index counts; false (zero counts) without a
    // sprite, vertices or indices.
    bool GetGeometryCounts(uint32_t& outVertices, uint32_t& outIndices) const;

    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const VertexInputBindings& bindings) override;
    bool CanDynamicBatch() const override { return true; }
    void RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching,
                        const VertexInputBindings& bindings) override;

    // The vertex colour of the tint in the given colour space (1: linear).
    static ColorRGBA32 ComputeTintColor(const ColorRGBAf& color, int colorSpace);
    // Index budget of one batch.
    static const uint32_t kMaxBatchIndices = 2048;

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color; // (1, 1, 1, 1)
};

// Sets "_MainTex" and "_MainTex_TexelSize" of the block from the texture (null: zeros).
void SetMainTexProperties(MaterialPropertyBlock& block, const Texture2D* texture);
// Position, colour and UV0, plus normal and tangent where the pass reads them.
uint32_t GetSpriteChannelMask(const VertexInputBindings& bindings);

void RegisterClass_SpriteRenderer();
void InitializeClass_SpriteRenderer();
void CleanupClass_SpriteRenderer();
// The custom animation binding type of sprite references ("m_Sprite"),
// registered by the animation module's start.
enum { kSpriteRendererBinding = 23 };
