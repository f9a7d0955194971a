#include "Runtime/UI/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SharedMeshData.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Textures/Texture.h"

namespace UI
{
namespace
{
const int kBatchedMeshHideFlags = 61;
const int kDepthGroupSize = 16;
const uint32_t kUIVertexChannels = (1u << VertexChannel::Position) | (1u << VertexChannel::Normal) |
                                   (1u << VertexChannel::Color) | (1u << VertexChannel::UV0) |
                                   (1u << VertexChannel::UV1) | (1u << VertexChannel::Tangent);

struct Bounds2
{
    float xMin, yMin, xMax, yMax;
};

Bounds2 ToBounds(const Rectf& r)
{
    Bounds2 b = {r.x, r.y, r.x + r.width, r.y + r.height};
    return b;
}

// Closed rectangles: touching edges overlap.
bool Overlaps(const Bounds2& a, const Bounds2& b)
{
    return !(a.xMax < b.xMin || b.xMax < a.xMin || a.yMax < b.yMin || b.yMax < a.yMin);
}

bool IsDrawn(const UIRenderElement& e)
{
    return e.isNestedCanvas || (e.vertexCount > 0 && e.material != 0);
}

bool KeyLess(const UIElementSortKey& a, const UIElementSortKey& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.material != b.material)
        return a.material < b.material;
    if (a.texture != b.texture)
        return a.texture < b.texture;
    return a.order < b.order;
}

bool IsLinear() { return GetActiveColorSpace() == kLinearColorSpace; }

ColorRGBAf ToLinearRGB(const ColorRGBAf& c, bool linear)
{
    return linear ? GammaToLinearSpace(c) : c;
}

uint8_t PackChannel(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}

void EnsureBatchedMeshObject(CanvasBatchedMesh& entry)
{
    if (entry.mesh != nullptr)
        return;
    entry.mesh = Mesh::Create();
    entry.mesh->SetHideFlags(kBatchedMeshHideFlags);
    entry.mesh->SetName("BatchedMesh");
    entry.mesh->SetSubMeshCount(0, false);
}

void ReleaseEntry(CanvasBatchedMesh& entry)
{
    if (entry.mesh != nullptr)
        DestroySingleObject(entry.mesh);
    entry.mesh = nullptr;
    entry.materials.clear();
    for (size_t i = 0; i < entry.propertyBlocks.size(); ++i)
        delete entry.propertyBlocks[i];
    entry.propertyBlocks.clear();
    entry.nestedCanvasAt.clear();
}

// Normal matrix: the upper 3x3 scaled back by the first column's length
// (a uniform scale keeps unit normals; a non-uniform one is not undone).
void ComputeNormalMatrix(const Matrix4x4f& m, float n[9])
{
    const float len = std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
    const float inv = len > 1e-6f ? 1.0f / len : 1.0f;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            n[c * 3 + r] = m.m_Data[c * 4 + r] * inv;
}

// Transforms, colours and packs one element's vertices; grows the box.
UIVertex* WriteElementVertices(const UIRenderElement& e, const ColorRGBAf& canvasColor, bool linear, UIVertex* out,
                               MinMaxAABB& box)
{
    ColorRGBAf c = ToLinearRGB(e.color, linear);
    c = ColorRGBAf(canvasColor.r * c.r, canvasColor.g * c.g, canvasColor.b * c.b, canvasColor.a * c.a * e.alpha);
    const Matrix4x4f m = e.matrix;
    float n[9];
    ComputeNormalMatrix(m, n);
    const float* M = m.m_Data;
    for (int v = 0; v < e.vertexCount; ++v)
    {
        const UIVertex& s = e.vertices[v];
        UIVertex& d = out[v];
        const float px = s.position.x, py = s.position.y, pz = s.position.z;
        d.position.x = M[0] * px + M[4] * py + M[8] * pz + M[12];
        d.position.y = M[1] * px + M[5] * py + M[9] * pz + M[13];
        d.position.z = M[2] * px + M[6] * py + M[10] * pz + M[14];
        const float nx = s.normal.x, ny = s.normal.y, nz = s.normal.z;
        d.normal.x = n[0] * nx + n[3] * ny + n[6] * nz;
        d.normal.y = n[1] * nx + n[4] * ny + n[7] * nz;
        d.normal.z = n[2] * nx + n[5] * ny + n[8] * nz;
        float r = s.color.r * (1.0f / 255.0f), g = s.color.g * (1.0f / 255.0f), b = s.color.b * (1.0f / 255.0f);
        if (linear)
        {
            r = GammaToLinearSpace(r);
            g = GammaToLinearSpace(g);
            b = GammaToLinearSpace(b);
        }
        d.color.r = PackChannel(c.r * r);
        d.color.g = PackChannel(c.g * g);
        d.color.b = PackChannel(c.b * b);
        d.color.a = PackChannel(c.a * (s.color.a * (1.0f / 255.0f)));
        d.uv0 = s.uv0;
        d.uv1 = s.uv1;
        const float tx = s.tangent.x, ty = s.tangent.y, tz = s.tangent.z;
        d.tangent.x = n[0] * tx + n[3] * ty + n[6] * tz;
        d.tangent.y = n[1] * tx + n[4] * ty + n[7] * tz;
        d.tangent.z = n[2] * tx + n[5] * ty + n[8] * tz;
        d.tangent.w = s.tangent.w;
        box.Encapsulate(d.position);
    }
    return out + e.vertexCount;
}

bool BuildPropertyBlock(int textureID, MaterialPropertyBlock*& out)
{
    out = nullptr;
    Texture* texture = ObjectCast<Texture>(Object::IDToPointer(textureID));
    if (texture == nullptr)
        return false;
    static const int mainTex = FastPropertyName::Intern("_MainTex");
    out = new MaterialPropertyBlock();
    out->AddTexture(mainTex, texture->GetDimension(), texture->GetTextureID());
    return true;
}
}

UIRenderElement::UIRenderElement()
    : material(0), texture(0), order(0), matrix(), bounds(), rect(), color(1.0f, 1.0f, 1.0f, 1.0f),
      alpha(1.0f), vertices(nullptr), vertexCount(0), stencilState(kStencilPlain), isNestedCanvas(false)
{
}

ColorRGBA32 PackUIColor(const ColorRGBAf& c)
{
    return ColorRGBA32(PackChannel(c.r), PackChannel(c.g), PackChannel(c.b), PackChannel(c.a));
}

void ComputeElementDepths(const UIRenderElement* elements, int count, UIElementSortKey* keys)
{
    if (count <= 0)
        return;
    const int groupCount = (count + kDepthGroupSize - 1) / kDepthGroupSize;
    dynamic_array<Bounds2> groups;
    groups.resize_uninitialized(static_cast<size_t>(groupCount));
    dynamic_array<Bounds2> rects;
    rects.resize_uninitialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const UIRenderElement& e = elements[i];
        UIElementSortKey& key = keys[i];
        key.index = i;
        key.order = e.order;
        key.material = e.material;
        key.texture = e.texture;
        const Bounds2 r = ToBounds(e.rect);
        rects[i] = r;
        const int g = i / kDepthGroupSize;
        if (i % kDepthGroupSize == 0)
            groups[g] = r;
        else
        {
            Bounds2& u = groups[g];
            u.xMin = std::min(u.xMin, r.xMin);
            u.yMin = std::min(u.yMin, r.yMin);
            u.xMax = std::max(u.xMax, r.xMax);
            u.yMax = std::max(u.yMax, r.yMax);
        }
        if (!IsDrawn(e))
        {
            key.depth = -1;
            continue;
        }
        int depth = 0;
        for (int gi = 0; gi <= g; ++gi)
        {
            const int begin = gi * kDepthGroupSize;
            if (begin >= i || !Overlaps(groups[gi], r))
                continue;
            const int end = std::min(begin + kDepthGroupSize, i);
            for (int j = begin; j < end; ++j)
            {
                const int dj = keys[j].depth;
                if (dj == -1 || !Overlaps(rects[j], r))
                    continue;
                const bool sameBatch = elements[j].material == e.material && elements[j].texture == e.texture;
                depth = std::max(depth, sameBatch ? dj : dj + 1);
            }
        }
        key.depth = depth;
    }
}

int SortAndFilterElements(const UIRenderElement* elements, int count, UIRenderElement* out)
{
    if (count <= 0)
        return 0;
    dynamic_array<UIElementSortKey> keys;
    keys.resize_uninitialized(static_cast<size_t>(count));
    ComputeElementDepths(elements, count, keys.data());
    std::sort(keys.begin(), keys.end(), &KeyLess);
    int written = 0;
    for (int i = 0; i < count; ++i)
        if (keys[i].depth != -1)
            out[written++] = elements[keys[i].index];
    return written;
}

void CollectBatchRuns(const UIRenderElement* first, const UIRenderElement* end, dynamic_array<UIBatch>& batches)
{
    batches.clear();
    while (first < end)
    {
        UIBatch batch;
        batch.first = first;
        if (first->isNestedCanvas)
        {
            batch.vertexCount = 0;
            batch.count = 1;
            batch.drawable = false;
            batches.push_back(batch);
            ++first;
            continue;
        }
        const UIRenderElement* last = first + 1;
        int vertices = first->vertexCount;
        while (last < end && !last->isNestedCanvas && last->material == first->material && last->texture == first->texture)
        {
            vertices += last->vertexCount;
            ++last;
        }
        batch.vertexCount = vertices;
        batch.count = static_cast<int>(last - first);
        batch.drawable = true;
        batches.push_back(batch);
        first = last;
    }
}

void BuildBatchedMesh(const UIBatch* batches, int batchCount, CanvasBatchedMesh& entry, float canvasAlpha)
{
    EnsureBatchedMeshObject(entry);
    Mesh& mesh = *entry.mesh;
    long long total = 0;
    for (int j = 0; j < batchCount; ++j)
        total += batches[j].vertexCount;

    if (total > kMaxCanvasMeshVertices)
    {
        char message[96];
        snprintf(message, sizeof(message), "Canvas element contains more than %d vertices. This is not supported",
                 static_cast<int>(kMaxCanvasMeshVertices));
        ErrorString(message);
    }
    else
    {
        const bool linear = IsLinear();
        mesh.SetVertexCountAndChannels(static_cast<uint32_t>(total), kUIVertexChannels);
        mesh.SetSubMeshCount(static_cast<size_t>(batchCount), false);

        // The canvas alpha wraps in 8 bits if not clamped first: 1.5 would pack as 127.
        const float clampedAlpha = std::min(std::max(canvasAlpha, 0.0f), 1.0f);
        const int a8 = static_cast<int>(clampedAlpha * 255.0f + 0.5f) & 0xFF;
        const ColorRGBAf canvasColor(1.0f, 1.0f, 1.0f, a8 / 255.0f);

        UIVertex* base = nullptr;
        if (total > 0)
        {
            VertexData& data = mesh.UnshareMeshData().m_VertexData;
            base = reinterpret_cast<UIVertex*>(data.GetDataPtr() + data.GetStream(0).offset);
        }
        UIVertex* out = base;
        MinMaxAABB meshBox;
        dynamic_array<uint16_t> indices;
        for (int j = 0; j < batchCount; ++j)
        {
            const UIBatch& batch = batches[j];
            if (!batch.drawable)
                continue;
            MinMaxAABB box;
            const int firstVertex = static_cast<int>(out - base);
            for (int k = 0; k < batch.count; ++k)
            {
                const UIRenderElement& e = batch.first[k];
                if (e.vertices != nullptr && e.vertexCount > 0)
                    out = WriteElementVertices(e, canvasColor, linear, out, box);
            }
            if (box.IsValid())
            {
                meshBox.Encapsulate(box.m_Min);
                meshBox.Encapsulate(box.m_Max);
            }
            // Six indices per whole quad of this batch's vertices.
            const int quads = (static_cast<int>(out - base) - firstVertex) / 4;
            indices.resize_uninitialized(static_cast<size_t>(quads) * 6);
            for (int q = 0; q < quads; ++q)
            {
                const uint16_t v = static_cast<uint16_t>(firstVertex + q * 4);
                uint16_t* idx = &indices[static_cast<size_t>(q) * 6];
                idx[0] = v;
                idx[1] = static_cast<uint16_t>(v + 1);
                idx[2] = static_cast<uint16_t>(v + 2);
                idx[3] = static_cast<uint16_t>(v + 2);
                idx[4] = static_cast<uint16_t>(v + 3);
                idx[5] = v;
            }
            mesh.SetIndices(static_cast<size_t>(j), indices.data(), static_cast<uint32_t>(indices.size()),
                            kMeshTopologyTriangles, kMeshIndices16Bit | kMeshIndicesNoBounds);
            // NoBounds keeps the vertex range only; the box comes from the transformed positions.
            mesh.RecalculateSubMeshBounds(static_cast<size_t>(j));
        }
        mesh.SetBounds(meshBox.IsValid() ? AABB(meshBox) : AABB());
        mesh.MarkDataChanged(kUIVertexChannels, true);
    }

    entry.materials.resize_initialized(static_cast<size_t>(batchCount), 0);
    entry.propertyBlocks.resize_initialized(static_cast<size_t>(batchCount), nullptr);
    entry.nestedCanvasAt.resize_initialized(static_cast<size_t>(batchCount), false);
    for (int j = 0; j < batchCount; ++j)
    {
        const UIBatch& batch = batches[j];
        entry.nestedCanvasAt[j] = !batch.drawable;
        if (!batch.drawable)
            continue;
        entry.materials[j] = batch.first->material;
        BuildPropertyBlock(batch.first->texture, entry.propertyBlocks[j]);
    }
}

void ReleaseBatchedMeshes(CanvasBatchedMeshMap& meshes)
{
    for (CanvasBatchedMeshMap::iterator it = meshes.begin(); it != meshes.end(); ++it)
        ReleaseEntry(it->second);
}

void DestroyBatchedMeshes(CanvasBatchedMeshMap& meshes)
{
    ReleaseBatchedMeshes(meshes);
    meshes.clear();
}

int CountCanvasBatches(const CanvasBatchedMeshMap& meshes)
{
    int n = 0;
    for (CanvasBatchedMeshMap::const_iterator it = meshes.begin(); it != meshes.end(); ++it)
        n += static_cast<int>(it->second.materials.size());
    return n;
}

void BuildCanvasBatches(const UIRenderElement* elements, int count, float canvasAlpha, CanvasBatchedMeshMap& meshes)
{
    ReleaseBatchedMeshes(meshes);
    dynamic_array<UIRenderElement> sorted;
    sorted.resize_uninitialized(static_cast<size_t>(std::max(count, 0)));
    const int drawn = SortAndFilterElements(elements, count, sorted.data());
    dynamic_array<UIBatch> batches;
    CollectBatchRuns(sorted.data(), sorted.data() + drawn, batches);

    EnsureBatchedMeshObject(meshes[0]);
    const int batchCount = static_cast<int>(batches.size());
    int meshIndex = 0;
    int start = 0;
    long long sum = 0;
    for (int i = 0; i < batchCount; ++i)
    {
        sum += batches[i].vertexCount;
        if (sum > kMaxCanvasMeshVertices)
        {
            BuildBatchedMesh(batches.data() + start, i - start, meshes[meshIndex], canvasAlpha);
            ++meshIndex;
            EnsureBatchedMeshObject(meshes[meshIndex]);
            sum = batches[i].vertexCount;
            start = i;
        }
    }
    if (batchCount > 0)
        BuildBatchedMesh(batches.data() + start, batchCount - start, meshes[meshIndex], canvasAlpha);
}
}
