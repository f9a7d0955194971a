#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class Texture2D;
class Sprite;
ORVIX_PPTR_TYPE_STRING(Sprite)

// One vertex of a sprite mesh: local units (z always 0) and the texture
// coordinate derived from the position. 20 bytes: the device's sprite
// batching reads records of this size.
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SpriteVertex) == 20, "sprite vertices are 20-byte records");

// Bits of SpriteRenderData::settingsRaw.
enum
{
    kSpritePacked = 1u << 0,
    kSpritePackingModeRectangle = 1u << 1,
    kSpritePackingRotationShift = 2,
    kSpritePackingRotationMask = 0xFu << 2,
    kSpriteMeshTight = 1u << 6 // scripts may override the geometry
};

enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1
};

// The mesh and its mapping onto the texture.
struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;  // triangle list
    Rectf textureRect;              // texture pixels the mesh covers
    Vector2f textureRectOffset;     // textureRect's corner relative to the sprite rectangle's
    uint32_t settingsRaw;
    Vector4f uvTransform;           // (x scale, x offset, y scale, y offset): local units to texture pixels
    bool uvDirty;                   // not stored; set by every change

    SpriteRenderData();

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 213: a rectangle of a Texture2D prepared for 2D drawing.
class Sprite : public NamedObject
{
public:
    explicit Sprite(MemLabelIdentifier label);
    ~Sprite() override;

    ORVIX_DECLARE_CLASS_ID(Sprite)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    // A new sprite made from code over the texture (null: none). Null when
    // the object could not be made.
    static Sprite* Create(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                          uint32_t extrude, int meshType, const Vector4f& border);
    // pivot in rectangle fractions (0..1); meshType a SpriteMeshType.
    void MakeFromTexture(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                         uint32_t extrude, int meshType, const Vector4f& border);

    // A sprite stored without a mesh (a hand-written source) gets the quad
    // of its rectangle, as one made from a texture without tracing does, and
    // the rectangle as its texture rectangle when it gives none. False, and
    // nothing changed, when it has a mesh or no rectangle to draw.
    bool GiveRectMeshWhenEmpty();

    const SpriteRenderData& GetRenderData() const { return m_RD; }
    // A batched draw that a threaded device replays later reads the render
    // data in place: changing or freeing it first waits for that CPU fence.
    void MarkReadByDevice(uint32_t fence) const { m_DeviceReadFence = fence; }
    Texture2D* GetTexture() const;
    void RecomputeVertexUVs(bool force);
    void MarkUVsDirty() { m_RD.uvDirty = true; }

    // Vertices in rectangle pixels, triangle indices. False (logged with the
    // sprite as context, nothing changed) when the data is refused.
    [[nodiscard]] bool OverrideGeometry(const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount);

    // (x min, y min, x max, y max) in texture coordinates.
    Vector4f GetOuterUV() const;
    Vector4f GetInnerUV() const;
    Vector2f GetPivot() const { return Vector2f(m_Offset.x + m_Rect.width * 0.5f, m_Offset.y + m_Rect.height * 0.5f); }
    // (left, bottom, right, top) gaps between the texture rectangle and the sprite rectangle.
    Vector4f GetPadding() const;
    Vector2f GetMinSize() const { return Vector2f(m_Border.x + m_Border.z, m_Border.y + m_Border.w); }

    // Local outlines of the opaque area; false (reported) when the texture
    // has no readable pixels; the list is then untouched. extrude < 0 takes m_Extrude.
    bool TraceOutlines(float detail, int alphaTolerance, bool holeDetection, int extrude,
                       std::vector<std::vector<Vector2f> >& outPaths) const;

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    uint32_t GetSettingsRaw() const { return m_RD.settingsRaw; }
    void SetSettingsRaw(uint32_t settings) { m_RD.settingsRaw = settings; }

private:
    void WaitForDeviceReaders();
    void BuildQuadMesh();
    // Loaded data whose indices leave the vertices or make no whole
    // triangles is reported with the sprite's name and emptied.
    void DropInvalidMesh();
    void StoreRectVertices(const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount);

    Rectf m_Rect;           // texture pixels
    Vector2f m_Offset;      // pivot's offset from the rectangle's centre, pixels
    Vector4f m_Border;      // nine-slice border: left, bottom, right, top (pixels)
    SpriteRenderData m_RD;
    float m_PixelsToUnits;  // texture pixels per world unit
    uint32_t m_Extrude;     // pixels a traced outline is pushed outwards
    mutable uint32_t m_DeviceReadFence; // 0: no draw left to wait for
};

// Local bounds of the sprite's rectangle about its pivot, z from -0.1 to 0.1.
AABB CalculateSpriteBounds(const Sprite& sprite);
// The channels a sprite mesh supplies for the channels a shader asks for:
// position, colour and UV0 always; normal and tangent when asked.
uint32_t GetSpriteVertexChannels(uint32_t requested);
// Every loaded sprite recomputes its uv at its next refresh (texture sizes changed).
void MarkAllSpritesForUVRefresh();

void RegisterClass_Sprite();
