#include "Runtime/Textures/Texture/Sprite.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Geometry/SpriteOutline.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
const uint32_t kMaxSpriteVertices = 65535;
const int kTightMeshMinimumSize = 32;
const float kSpriteBoundsHalfDepth = 0.1f;

Object* SpriteFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Sprite>(label);
}

void ReportSpriteError(const EngineString& message, const Sprite& sprite)
{
    ReportMessageAtFileLine(message.c_str(), kLogModeError, __FILE__, __LINE__, sprite.GetInstanceID());
}

// The pixels of a sprite's area, as the outline generator reads them.
struct SpritePixelArea
{
    int x0, y0, x1, y1;
    std::vector<ColorRGBA32> pixels; // (x1 - x0) x (y1 - y0), rows bottom up
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// False when the rectangle leaves the texture or its pixels cannot be read
// (reported: the texture is not readable).
bool ReadSpritePixelArea(const Texture2D& texture, const Rectf& rect, SpritePixelArea& out)
{
    out.x0 = static_cast<int>(std::floor(rect.x));
    out.y0 = static_cast<int>(std::floor(rect.y));
    out.x1 = static_cast<int>(std::ceil(rect.x + rect.width));
    out.y1 = static_cast<int>(std::ceil(rect.y + rect.height));
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    if (out.x0 < 0 || out.y0 < 0 || out.x1 > width + 1 || out.y1 > height + 1)
        return false;
    out.x1 = std::min(out.x1, width);
    out.y1 = std::min(out.y1, height);
    if (out.Width() <= 0 || out.Height() <= 0)
        return false;
    std::vector<ColorRGBA32> whole(size_t(width) * size_t(height));
    if (texture.GetTextureData() == nullptr || !texture.GetPixels32(0, whole.data(), static_cast<int>(whole.size())))
    {
        ReportMessageAtFileLine("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                                "make the texture readable?",
                                kLogModeError, __FILE__, __LINE__);
        return false;
    }
    out.pixels.resize(size_t(out.Width()) * size_t(out.Height()));
    for (int y = 0; y < out.Height(); ++y)
        std::copy_n(whole.begin() + ptrdiff_t(size_t(out.y0 + y) * size_t(width) + size_t(out.x0)), out.Width(),
                    out.pixels.begin() + ptrdiff_t(size_t(y) * size_t(out.Width())));
    return true;
}

// The area's outline traced; false with nothing traced.
bool TraceSpritePixelArea(const SpritePixelArea& area, float detail, int alphaTolerance, bool holeDetection, int extrude,
                          SpriteOutline& outline)
{
    const float reduction = detail >= 0.0f ? 1.0f - std::min(detail, 1.0f) : detail;
    extrude = extrude == 0 ? 1 : std::min(extrude, 32);
    // The extrude grows the opaque area; the outline then sits one pixel outside it.
    return GenerateSpriteOutline(outline, area.pixels.data(), area.Width(), area.Height(), reduction, alphaTolerance,
                                 holeDetection, extrude, 1.0f);
}
}

template<class TransferFunction>
void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(pos, "pos");
    if (transfer.IsOldVersion(1))
        transfer.Transfer(uv, "uv");
}

SpriteRenderData::SpriteRenderData()
    : settingsRaw(0), uvTransform(1.0f, 0.0f, 1.0f, 0.0f), uvDirty(true)
{
}

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
    uvDirty = true;
}

Sprite::Sprite(MemLabelIdentifier label)
    : NamedObject(label), m_Border(0.0f, 0.0f, 0.0f, 0.0f), m_PixelsToUnits(100.0f), m_Extrude(0),
      m_DeviceReadFence(0)
{
}

Sprite::~Sprite() {}

void Sprite::MainThreadCleanup()
{
    WaitForDeviceReaders();
    NamedObject::MainThreadCleanup();
}

void Sprite::WaitForDeviceReaders()
{
    if (m_DeviceReadFence != 0 && IsGfxDevicePresent())
        GetGfxDevice().WaitForCpuFence(m_DeviceReadFence);
    m_DeviceReadFence = 0;
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    if (transfer.IsReading())
        WaitForDeviceReaders();
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)
INSTANTIATE_OBJECT_TRANSFER(Sprite)

void Sprite::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    DropInvalidMesh();
    RecomputeVertexUVs(false);
}

void Sprite::DropInvalidMesh()
{
    // Renderers and batching index the vertices with these without checks.
    const char* fault = nullptr;
    if (m_RD.vertices.size() > kMaxSpriteVertices)
        fault = "more than 65535 vertices";
    else if (m_RD.indices.size() % 3 != 0)
        fault = "an index count that is not a multiple of 3";
    else
    {
        for (uint16_t index : m_RD.indices)
            if (index >= m_RD.vertices.size())
            {
                fault = "indices past the last vertex";
                break;
            }
    }
    if (fault == nullptr)
        return;
    ReportSpriteError(Format("Sprite '%s' has invalid mesh data (%s); its mesh is dropped.", GetName(), fault), *this);
    m_RD.vertices.clear();
    m_RD.indices.clear();
}

Sprite* Sprite::Create(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                       uint32_t extrude, int meshType, const Vector4f& border)
{
    Sprite* sprite = NewObjectWithLabel<Sprite>(kMemBaseObject);
    if (sprite == nullptr || Object::AssignNewInstanceID(sprite) == nullptr)
        return nullptr;
    sprite->Reset();
    sprite->OnCreatedOrLoaded(kAwakeInstantiated);
    sprite->MakeFromTexture(texture, rect, pivot, pixelsToUnits, extrude, meshType, border);
    sprite->OnCreatedOrLoaded(kAwakeInstantiated);
    return sprite;
}

Texture2D* Sprite::GetTexture() const
{
    return m_RD.texture.Dereference();
}

void Sprite::MakeFromTexture(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                             uint32_t extrude, int meshType, const Vector4f& border)
{
    WaitForDeviceReaders();
    m_Rect = rect;
    m_Offset = Vector2f(rect.width * (pivot.x - 0.5f), rect.height * (pivot.y - 0.5f));
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = PPtr<Texture2D>(texture);
    m_RD.vertices.clear();
    m_RD.indices.clear();

    bool traced = false;
    if (meshType == kSpriteMeshTypeTight && rect.width >= kTightMeshMinimumSize && rect.height >= kTightMeshMinimumSize &&
        texture != nullptr && texture->GetTextureData() != nullptr)
    {
        SpritePixelArea area;
        SpriteOutline outline;
        dynamic_array<Vector2f> points;
        dynamic_array<int> triangles;
        if (ReadSpritePixelArea(*texture, rect, area) &&
            TraceSpritePixelArea(area, -1.0f, 0, true, static_cast<int>(m_Extrude), outline) &&
            TriangulateSpriteOutline(outline, points, triangles) && !triangles.empty() && points.size() <= kMaxSpriteVertices)
        {
            const float px = area.Width() * 0.5f + m_Offset.x - (rect.x - area.x0);
            const float py = area.Height() * 0.5f + m_Offset.y - (rect.y - area.y0);
            m_RD.uvTransform = Vector4f(pixelsToUnits, px + rect.x, pixelsToUnits, py + rect.y);
            // The tessellator winds the other way round.
            for (size_t i = triangles.size(); i-- > 0;)
                m_RD.indices.push_back(static_cast<uint16_t>(triangles[i]));
            for (const Vector2f& p : points)
                m_RD.vertices.push_back({Vector3f((p.x - px) / pixelsToUnits, (p.y - py) / pixelsToUnits, 0.0f), Vector2f()});
            Rectf bounds(0.0f, 0.0f, static_cast<float>(area.Width()), static_cast<float>(area.Height()));
            GetOutlineRect(outline, bounds);
            m_RD.textureRect = Rectf(bounds.x + rect.x, bounds.y + rect.y, bounds.width, bounds.height);
            traced = true;
        }
    }
    if (traced)
        m_RD.settingsRaw |= kSpriteMeshTight;
    else
    {
        BuildQuadMesh();
        m_RD.textureRect = m_Rect;
        m_RD.settingsRaw = (m_RD.settingsRaw & ~uint32_t(kSpriteMeshTight)) |
                           ((meshType & 1) != 0 ? uint32_t(kSpriteMeshTight) : 0u);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - m_Rect.x, m_RD.textureRect.y - m_Rect.y);
    m_RD.uvDirty = true;
}

void Sprite::BuildQuadMesh()
{
    const float w = m_Rect.width;
    const float h = m_Rect.height;
    const Vector2f o = m_Offset;
    const float p = m_PixelsToUnits;
    m_RD.uvTransform = Vector4f(p, m_Rect.x + w / 2 + o.x, p, m_Rect.y + h / 2 + o.y);
    const float left = (-w / 2 - o.x) / p, right = (w / 2 - o.x) / p;
    const float top = (h / 2 - o.y) / p, bottom = (-h / 2 - o.y) / p;
    m_RD.vertices = {{Vector3f(left, top, 0.0f), Vector2f()},
                     {Vector3f(right, top, 0.0f), Vector2f()},
                     {Vector3f(left, bottom, 0.0f), Vector2f()},
                     {Vector3f(right, bottom, 0.0f), Vector2f()}};
    m_RD.indices = {0, 1, 2, 2, 1, 3};
}

bool Sprite::GiveRectMeshWhenEmpty()
{
    // The negated tests refuse NaN too.
    if (!m_RD.vertices.empty() || !m_RD.indices.empty() || !(m_Rect.width > 0.0f && m_Rect.height > 0.0f) ||
        !(m_PixelsToUnits > 0.0f))
        return false;
    WaitForDeviceReaders();
    if (!(m_RD.textureRect.width > 0.0f && m_RD.textureRect.height > 0.0f))
    {
        m_RD.textureRect = m_Rect;
        m_RD.textureRectOffset = Vector2f(0.0f, 0.0f);
    }
    BuildQuadMesh();
    m_RD.uvDirty = true;
    RecomputeVertexUVs(false);
    return true;
}

void Sprite::RecomputeVertexUVs(bool force)
{
    if (!m_RD.uvDirty && !force)
        return;
    const Texture2D* texture = GetTexture();
    if (texture == nullptr || texture->GetGLWidth() <= 0 || texture->GetGLHeight() <= 0)
        return;
    const float width = static_cast<float>(texture->GetGLWidth());
    const float height = static_cast<float>(texture->GetGLHeight());
    WaitForDeviceReaders();
    const Vector4f& t = m_RD.uvTransform;
    for (SpriteVertex& v : m_RD.vertices)
        v.uv = Vector2f((v.pos.x * t.x + t.y) / width, (v.pos.y * t.z + t.w) / height);
    m_RD.uvDirty = false;
}

bool Sprite::OverrideGeometry(const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount)
{
    if (vertexCount > kMaxSpriteVertices)
    {
        ReportSpriteError(Format("Vertex array is too large. A sprite mesh may not have more than %d vertices.",
                                 int(kMaxSpriteVertices)),
                          *this);
        return false;
    }
    if (indexCount % 3 != 0)
    {
        ReportSpriteError("Invalid triangle index count. The number of supplied triangle indices must be a multiple of 3.",
                          *this);
        return false;
    }
    for (size_t i = 0; i < indexCount; ++i)
    {
        if (indices[i] >= vertexCount)
        {
            ReportSpriteError(Format("Invalid triangle index array. Some indices are referencing out of bounds vertices. "
                                     "IndexCount: %d, VertexCount: %d.",
                                     int(indexCount), int(vertexCount)),
                              *this);
            return false;
        }
    }
    for (size_t i = 0; i < vertexCount; ++i)
    {
        const Vector2f& v = vertices[i];
        // The negated tests refuse NaN too.
        if (!(v.x >= 0.0f && v.y >= 0.0f && v.x <= m_Rect.width && v.y <= m_Rect.height))
        {
            ReportSpriteError(Format("Invalid vertex array. Some vertices are outside of the Sprite rectangle: (%f, %f).",
                                     m_Rect.width, m_Rect.height),
                              *this);
            return false;
        }
    }
    StoreRectVertices(vertices, vertexCount, indices, indexCount);
    return true;
}

void Sprite::StoreRectVertices(const Vector2f* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount)
{
    WaitForDeviceReaders();
    const float cx = m_Offset.x + m_Rect.width / 2;
    const float cy = m_Offset.y + m_Rect.height / 2;
    const float p = m_PixelsToUnits;
    m_RD.vertices.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
        m_RD.vertices[i] = {Vector3f((vertices[i].x - cx) / p, (vertices[i].y - cy) / p, 0.0f), Vector2f()};
    m_RD.indices.assign(indices, indices + indexCount);
    m_RD.uvDirty = true;
    RecomputeVertexUVs(true);
}

// The texture's size on the device; false without a texture of positive size.
static bool SpriteTextureDeviceSize(const Texture2D* texture, float& w, float& h)
{
    if (texture == nullptr || texture->GetGLWidth() <= 0 || texture->GetGLHeight() <= 0)
        return false;
    w = static_cast<float>(texture->GetGLWidth());
    h = static_cast<float>(texture->GetGLHeight());
    return true;
}

Vector4f Sprite::GetOuterUV() const
{
    float w = 0.0f;
    float h = 0.0f;
    if (!SpriteTextureDeviceSize(GetTexture(), w, h))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h);
}

Vector4f Sprite::GetInnerUV() const
{
    float w = 0.0f;
    float h = 0.0f;
    if (!SpriteTextureDeviceSize(GetTexture(), w, h))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    const Vector4f padding = GetPadding();
    return Vector4f((r.x + m_Border.x - o.x) / w, (r.y + m_Border.y - o.y) / h,
                    (r.x + r.width - (m_Border.z - padding.z)) / w, (r.y + r.height - (m_Border.w - padding.w)) / h);
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& r = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + r.width), m_Rect.height - (o.y + r.height));
}

bool Sprite::TraceOutlines(float detail, int alphaTolerance, bool holeDetection, int extrude,
                           std::vector<std::vector<Vector2f> >& outPaths) const
{
    const Texture2D* texture = GetTexture();
    if (texture == nullptr)
        return false;
    SpritePixelArea area;
    if (!ReadSpritePixelArea(*texture, m_Rect, area))
        return false;
    SpriteOutline outline;
    if (!TraceSpritePixelArea(area, detail, alphaTolerance, holeDetection,
                              extrude <= -1 ? static_cast<int>(m_Extrude) : extrude, outline))
        return false;
    const float px = area.Width() * 0.5f + m_Offset.x - (m_Rect.x - area.x0);
    const float py = area.Height() * 0.5f + m_Offset.y - (m_Rect.y - area.y0);
    outPaths.assign(size_t(outline.GetPathCount()), std::vector<Vector2f>());
    OutlinePath path(outline.GetLabel());
    for (int i = 0; i < outline.GetPathCount(); ++i)
    {
        // Read through the copy, so no zero-length or collinear edges reach the caller.
        // The index runs over the outline's own paths, so it is always in range.
        (void)CopyOutlinePath(outline, i, path);
        for (const OutlinePoint& point : path.points)
            outPaths[size_t(i)].push_back(Vector2f((point.x - px) / m_PixelsToUnits, (point.y - py) / m_PixelsToUnits));
    }
    return true;
}

AABB CalculateSpriteBounds(const Sprite& sprite)
{
    const Rectf& rect = sprite.GetRect();
    const Vector2f& o = sprite.GetOffset();
    const float p = sprite.GetPixelsToUnits();
    MinMaxAABB box;
    box.Encapsulate(Vector3f((-rect.width / 2 - o.x) / p, (-rect.height / 2 - o.y) / p, -kSpriteBoundsHalfDepth));
    box.Encapsulate(Vector3f((rect.width / 2 - o.x) / p, (rect.height / 2 - o.y) / p, kSpriteBoundsHalfDepth));
    return AABB(box);
}

uint32_t GetSpriteVertexChannels(uint32_t requested)
{
    const uint32_t always = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const uint32_t optional = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    return (requested & optional) | always;
}

void MarkAllSpritesForUVRefresh()
{
    dynamic_array<Object*> sprites;
    Object::FindAllDerivedObjectPointers(ClassID_Sprite, &sprites, false);
    for (Object* object : sprites)
        if (Sprite* sprite = ObjectCast<Sprite>(object))
            sprite->MarkUVsDirty();
}

void RegisterClass_Sprite()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Sprite, ClassID_NamedObject, "Sprite", sizeof(Sprite), &SpriteFactory, false, false);
}
