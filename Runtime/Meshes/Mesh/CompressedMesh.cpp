/*
 * Packs a mesh's vertex channels, 16-bit indices and bone weights into bit-packed integer and
 * float vectors, and unpacks them into a mesh again. Compress reads each channel through the
 * mesh's Extract functions; Decompress first runs IsConsistent, then sets the vertex layout, and
 * after that writes through iterators into the vertex buffer. The two are mirror images joined by
 * conventions that are not stored: the order of the UV channels, the sign lists beside the normals
 * and tangents, and the rule that ends a vertex in the weight stream. A change to one side needs
 * the same change on the other. Positions carry the vertex count, which the other counts are
 * measured against.
 */
#include "Runtime/Meshes/Mesh/CompressedMesh.h"

#include <cmath>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Indexed by compression level. Entry 0 also answers for levels out of range.
const MeshCompressionSettings kCompressionLevels[4] = {
    {-1, -1, -1, -1},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

// A full weight is 31 units, so stored weights are whole numbers of 31sts. A running sum of 31 is
// also what marks the end of a vertex in the weight stream, so CompressSkin and DecompressSkin
// must share this value.
const uint32_t kWeightUnits = 31;

// x and y of each direction in one list, and its signs: (z > 0), then (w > 0)
// when `withW`.
void SplitDirections(const float* directions, int components, uint32_t count, bool withW, std::vector<float>& xy,
                     std::vector<uint32_t>& signs)
{
    xy.resize(static_cast<size_t>(count) * 2);
    // Compress passes the same vectors for normals and then tangents. The signs are appended, so
    // without this the tangent signs would follow the normal signs.
    signs.clear();
    for (uint32_t v = 0; v < count; ++v)
    {
        // `components` is the step between directions, 3 for normals and 4 for tangents.
        const float* d = directions + static_cast<size_t>(v) * components;
        xy[2 * v] = d[0];
        xy[2 * v + 1] = d[1];
        signs.push_back(d[2] > 0.0f ? 1u : 0u);
        // Of w just the sign survives: Decompress gives back 1 or -1, and a w of 0 comes back as
        // -1.
        if (withW)
            signs.push_back(d[3] > 0.0f ? 1u : 0u);
    }
}

// Rebuilds z from x and y: sqrt(1 - x^2 - y^2), or (x, y) scaled to length 1
// and z = 0 when that is negative; negated when the sign is 0.
void RebuildDirection(float x, float y, uint32_t sign, float* out)
{
    // x and y come back rounded, so their squares can sum to slightly more than 1. For example
    // (0.6, 0) gives zz = 0.64 and z = 0.8, while (0.8, 0.62) gives zz = -0.0244, and the square
    // root would be NaN.
    const float zz = 1.0f - x * x - y * y;
    float z;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        // The length is above 1 here, so the divisions are by a nonzero number: (0.8, 0.62) has
        // length 1.012 and becomes (0.790, 0.613, 0).
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0.0f;
    }
    out[0] = x;
    out[1] = y;
    out[2] = sign != 0 ? z : -z;
}

// Writes one to three weights per vertex with no count beside them; the reader finds the end of a
// vertex from the sum. Weights 0.5, 0.3, 0.2 become 15, 9, 6, and the missing unit goes to the
// last one: 15, 9, 7. With 0.4, 0.3, 0.2, 0.1 the stream gets 12, 9, 6 and four bone indices, and
// the fourth weight is implied as the remaining 4 units.
void CompressSkin(const std::vector<BoneInfluence>& skin, PackedIntVector& weightsOut, PackedIntVector& indicesOut)
{
    std::vector<uint32_t> weights, indices;
    for (const BoneInfluence& influence : skin)
    {
        // The last slot with a nonzero weight, not the number of such slots: a zero in between
        // must still be stored to keep its place. Weights 0.6, 0, 0.4 are stored as 18, 0, 13. If
        // all four are zero this stays 0, and the vertex ends up with full weight on its first
        // bone.
        int last = 0;
        for (int j = 3; j >= 1; --j)
        {
            if (influence.weight[j] != 0.0f)
            {
                last = j;
                break;
            }
        }
        uint32_t total = 0;
        int stored = 0;
        // Stops as soon as the units reach 31, because the reader moves to the next vertex there
        // and would take a further weight as belonging to that one.
        for (int j = 0; j < 3 && j <= last && total <= kWeightUnits - 1; ++j)
        {
            // The cast rounds down, so weights that sum to 1 leave a remainder of zero or more
            // units, which the code after the loop deals with.
            const uint32_t w = static_cast<uint32_t>(influence.weight[j] * static_cast<float>(kWeightUnits));
            weights.push_back(w);
            indices.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
            total += w;
            ++stored;
        }
        // With at most three weights the sum must come to exactly 31, or the reader would run on
        // into the next vertex. The test on `total` also keeps the unsigned subtraction from
        // wrapping. The loop stores at least one weight per vertex, so there is a last element to
        // add to.
        if (last <= 2 && total <= kWeightUnits - 1)
            weights[weights.size() - 1] += kWeightUnits - total;
        else if (last == 3 && stored == 3 && total <= kWeightUnits - 1)
            indices.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
    }
    weightsOut.PackInts(weights.data(), static_cast<uint32_t>(weights.size()));
    indicesOut.PackInts(indices.data(), static_cast<uint32_t>(indices.size()));
}

// Walks the weight stream into `skin` (n entries, zeroed by the caller):
// never past the entries, never past the bone indices; vertices the stream
// does not reach keep weights 0.
void DecompressSkin(const PackedIntVector& weightsIn, const PackedIntVector& indicesIn, std::vector<BoneInfluence>& skin)
{
    std::vector<uint32_t> weights(weightsIn.m_NumItems), indices(indicesIn.m_NumItems);
    weightsIn.UnpackInts(weights.data());
    indicesIn.UnpackInts(indices.data());
    size_t nextIndex = 0;
    // Gives bone 0 once the index stream has run out.
    auto takeIndex = [&]() -> int32_t { return nextIndex < indices.size() ? static_cast<int32_t>(indices[nextIndex++]) : 0; };
    size_t v = 0;
    int slot = 0;
    uint32_t sum = 0;
    for (size_t k = 0; k < weights.size() && v < skin.size(); ++k)
    {
        BoneInfluence& influence = skin[v];
        influence.weight[slot] = static_cast<float>(static_cast<double>(weights[k]) / kWeightUnits);
        influence.boneIndex[slot] = takeIndex();
        sum += weights[k];
        // Uses >= so that a sum beyond 31 ends the vertex too; the subtraction for the fourth
        // weight then never sees a sum above 31.
        if (sum >= kWeightUnits)
        {
            ++v;
            slot = 0;
            sum = 0;
        }
        else if (slot == 2)
        {
            // Three weights that stay below 31 mean a fourth bone: after 12, 9, 6 the sum is 27
            // and the weight is 4/31. Its index comes from the index stream, where CompressSkin
            // put it right after the other three.
            influence.weight[3] = static_cast<float>(static_cast<double>(kWeightUnits - sum) / kWeightUnits);
            influence.boneIndex[3] = takeIndex();
            ++v;
            slot = 0;
            sum = 0;
        }
        else
            ++slot;
    }
}

bool UVChannelPresent(uint32_t uvInfo, int channel, int* dimension)
{
    // Four bits per channel: the low two hold the dimension minus 1, the next one says the channel
    // is there. 0x50 means no UV0 and a UV1 of dimension 2. `dimension` is written even for an
    // absent channel, so callers must go by the return value.
    const uint32_t bits = (uvInfo >> (4 * channel)) & 0xF;
    *dimension = static_cast<int>(bits & 3) + 1;
    return (bits & 4) != 0;
}
}

MeshCompressionSettings GetMeshCompressionSettings(int level)
{
    // A level outside 0 to 3, such as -1 or 4, gets the settings of level 0.
    return kCompressionLevels[level >= 0 && level <= 3 ? level : 0];
}

// The same body serves each transfer type, so the order and the name strings here define the
// stored layout. Reordering or renaming a field changes how existing data is read.
template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_FloatColors, "m_FloatColors");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_UVInfo, "m_UVInfo");
}

INSTANTIATE_OBJECT_TRANSFER(CompressedMesh)

bool CompressedMesh::IsEmpty() const
{
    return m_Vertices.m_NumItems == 0 && m_UV.m_NumItems == 0 && m_Normals.m_NumItems == 0 &&
           m_Tangents.m_NumItems == 0 && m_FloatColors.m_NumItems == 0 && m_Weights.m_NumItems == 0 &&
           m_NormalSigns.m_NumItems == 0 && m_TangentSigns.m_NumItems == 0 && m_BoneIndices.m_NumItems == 0 &&
           m_Triangles.m_NumItems == 0 && m_UVInfo == 0;
}

// Fills only the vectors whose channel the mesh has and leaves the others as they are, so it
// expects a freshly constructed object. Index data goes in as one list, with no record of submesh
// ranges.
void CompressedMesh::Compress(const Mesh& mesh, const MeshCompressionSettings& settings)
{
    const VertexData& vertexData = mesh.GetVertexData();
    const uint32_t n = vertexData.GetVertexCount();
    const SharedMeshData& shared = mesh.GetSharedMeshData();

    if (vertexData.HasChannel(VertexChannel::Position))
    {
        std::vector<Vector3f> positions(n);
        mesh.ExtractVertices(positions.data());
        m_Vertices.PackFloats(&positions[0].x, 3, sizeof(Vector3f), static_cast<int>(n), settings.vertexBits, false);
    }

    const std::vector<uint8_t>& indexBytes = shared.m_IndexBuffer;
    // The buffer is taken as 16-bit indices whatever the mesh holds.
    std::vector<uint16_t> indices(indexBytes.size() / 2);
    if (!indices.empty())
        memcpy(indices.data(), indexBytes.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), static_cast<uint32_t>(indices.size()));

    std::vector<float> uv;
    for (int j = 0; j < 4; ++j)
    {
        const int dimension = vertexData.HasChannel(VertexChannel::UV0 + j) ? vertexData.GetChannel(VertexChannel::UV0 + j).dimension : 0;
        if (dimension == 0)
            continue;
        // Bits are added to m_UVInfo, not assigned, so it has to be 0 on entry. A UV1 of dimension
        // 2 adds (1 | 4) << 4 = 0x50.
        m_UVInfo |= (static_cast<uint32_t>(dimension - 1) | 4u) << (4 * j);
        // Channels are laid end to end, not interleaved: with 100 vertices, a 2D UV0 takes floats
        // 0 to 199 and a 3D UV1 takes 200 to 499. The start is kept as an offset because the
        // resize may move the array.
        const size_t start = uv.size();
        uv.resize(start + static_cast<size_t>(dimension) * n);
        mesh.ExtractUV(j, uv.data() + start, dimension);
    }
    if (!uv.empty())
        m_UV.PackFloats(uv.data(), static_cast<int>(uv.size()), static_cast<int>(uv.size() * sizeof(float)), 1,
                        settings.uvBits, true);

    std::vector<float> xy;
    std::vector<uint32_t> signs;
    if (vertexData.HasChannel(VertexChannel::Normal))
    {
        std::vector<Vector3f> normals(n);
        mesh.ExtractNormals(normals.data());
        // z is dropped and later rebuilt for a unit vector, so length is lost: (0, 0, 2) comes
        // back as (0, 0, 1).
        SplitDirections(&normals[0].x, 3, n, false, xy, signs);
        m_Normals.PackFloats(xy.data(), 2, 2 * sizeof(float), static_cast<int>(n), settings.normalBits, false);
        m_NormalSigns.PackInts(signs.data(), static_cast<uint32_t>(signs.size()));
    }
    if (vertexData.HasChannel(VertexChannel::Tangent))
    {
        std::vector<Vector4f> tangents(n);
        mesh.ExtractTangents(tangents.data());
        SplitDirections(&tangents[0].x, 4, n, true, xy, signs);
        m_Tangents.PackFloats(xy.data(), 2, 2 * sizeof(float), static_cast<int>(n), settings.normalBits, false);
        m_TangentSigns.PackInts(signs.data(), static_cast<uint32_t>(signs.size()));
    }
    if (vertexData.HasChannel(VertexChannel::Color))
    {
        std::vector<ColorRGBAf> colors(n);
        mesh.ExtractColors(colors.data());
        m_FloatColors.PackFloats(&colors[0].r, 4, sizeof(ColorRGBAf), static_cast<int>(n), settings.colorBits, false);
    }
    if (!shared.m_Skin.empty())
        CompressSkin(shared.m_Skin, m_Weights, m_BoneIndices);
}

bool CompressedMesh::IsConsistent() const
{
    // Every vector must hold the bits its counts claim (bit sizes 0 to 32),
    // so no decoder reads past its data.
    const bool holdsItems = m_Vertices.HoldsItems() && m_UV.HoldsItems() && m_Normals.HoldsItems() &&
                            m_Tangents.HoldsItems() && m_FloatColors.HoldsItems() && m_Weights.HoldsItems() &&
                            m_NormalSigns.HoldsItems() && m_TangentSigns.HoldsItems() && m_BoneIndices.HoldsItems() &&
                            m_Triangles.HoldsItems();
    if (!holdsItems || m_Vertices.m_NumItems % 3 != 0)
        return false;
    // Packed items of bit size 0 take no bytes, so the counts are held to what
    // a mesh can be: 16-bit indices reach kMeshMaxVertexCount vertices, and a
    // vertex takes at most 3 stored weights and 4 bone indices.
    const uint64_t n = m_Vertices.m_NumItems / 3;
    // The count of vertices is bounded before Decompress sizes anything by it.
    if (n > kMeshMaxVertexCount || m_Weights.m_NumItems > 3 * n || m_BoneIndices.m_NumItems > 4 * n)
        return false;
    // Decompress reads two floats and one sign per normal without further checks, so both counts
    // must match: 4 vertices need 8 floats and 4 signs.
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    // Tangents have two signs per vertex, for z and w, so the signs number the same as the x and y
    // values.
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != m_Tangents.m_NumItems))
        return false;
    if (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * n)
        return false;
    return true;
}

// Returns false with the mesh untouched when the counts do not fit together, or when the mesh
// refuses the vertex layout.
bool CompressedMesh::Decompress(Mesh& mesh) const
{
    if (!IsConsistent())
    {
        ErrorString("Corrupt compressed mesh");
        return false;
    }
    const uint32_t n = m_Vertices.m_NumItems / 3;

    // Channels and formats.
    ChannelFormat formats[VertexChannel::Count];
    // Starts from the defaults; UV and color entries are overwritten below, as their format
    // depends on the packed data.
    memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    uint32_t channels = 0;
    if (m_Vertices.m_NumItems != 0)
        channels |= 1u << VertexChannel::Position;
    if (m_Normals.m_NumItems != 0)
        channels |= 1u << VertexChannel::Normal;
    int uvDimensions[4] = {0, 0, 0, 0};
    if (m_UVInfo != 0)
    {
        for (int j = 0; j < 4; ++j)
        {
            int dimension;
            if (UVChannelPresent(m_UVInfo, j, &dimension))
                uvDimensions[j] = dimension;
        }
    }
    else if (m_UV.m_NumItems != 0)
    {
        // Without m_UVInfo the layout is worked out from the item count: UV0 has dimension 2, and
        // 4 floats per vertex mean a UV1 of dimension 2 as well.
        uvDimensions[0] = 2;
        if (m_UV.m_NumItems == 4ull * n)
            uvDimensions[1] = 2;
    }
    for (int j = 0; j < 4; ++j)
    {
        if (uvDimensions[j] == 0)
            continue;
        channels |= 1u << (VertexChannel::UV0 + j);
        formats[VertexChannel::UV0 + j] = ChannelFormat{VertexComponentFormat::Float32, static_cast<uint8_t>(uvDimensions[j])};
    }
    if (m_Tangents.m_NumItems != 0)
        channels |= 1u << VertexChannel::Tangent;
    // The packed range decides the format: a start of 0 with a range of 2 reaches past 1 and needs
    // floats, while values within 0 to 1 fit in bytes.
    const bool floatColors = m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f;
    if (m_FloatColors.m_NumItems != 0)
    {
        channels |= 1u << VertexChannel::Color;
        formats[VertexChannel::Color] =
            ChannelFormat{static_cast<uint8_t>(floatColors ? VertexComponentFormat::Float32 : VertexComponentFormat::UNorm8), 4};
    }

    if (!mesh.SetVertexCountAndChannelFormats(n, channels, channels, formats))
        return false;

    // Indices.
    std::vector<uint8_t>& indexBuffer = mesh.UnshareMeshData().m_IndexBuffer;
    indexBuffer.assign(static_cast<size_t>(m_Triangles.m_NumItems) * 2, 0);
    if (!indexBuffer.empty())
        m_Triangles.UnpackInts(reinterpret_cast<uint16_t*>(indexBuffer.data()));

    // Indices are already written at this point. With no vertices IsConsistent has ruled out
    // normals, tangents, colors and weights, and past this line the position channel is known to
    // exist.
    if (n == 0)
        return true;
    const VertexData& vertexData = mesh.GetVertexData();

    VertexChannelIterator positions = vertexData.GetChannelIterator(VertexChannel::Position);
    m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions.pointer), 3, static_cast<int>(positions.stride), 0,
                            static_cast<int>(n));

    // Walks the channels in the order Compress appended them; the offset counts floats, so it
    // grows by the dimension times n.
    int firstItem = 0;
    for (int j = 0; j < 4; ++j)
    {
        if (uvDimensions[j] == 0)
            continue;
        VertexChannelIterator uv = vertexData.GetChannelIterator(VertexChannel::UV0 + j);
        m_UV.UnpackFloats(reinterpret_cast<float*>(uv.pointer), uvDimensions[j], static_cast<int>(uv.stride), firstItem,
                          static_cast<int>(n));
        firstItem += uvDimensions[j] * static_cast<int>(n);
    }

    std::vector<float> xy;
    std::vector<uint32_t> signs;
    if (m_Normals.m_NumItems != 0)
    {
        xy.resize(m_Normals.m_NumItems);
        signs.resize(m_NormalSigns.m_NumItems);
        m_Normals.UnpackFloats(xy.data(), 2, 2 * sizeof(float));
        m_NormalSigns.UnpackInts(signs.data());
        VertexChannelIterator normals = vertexData.GetChannelIterator(VertexChannel::Normal);
        for (uint32_t v = 0; v < n; ++v)
            RebuildDirection(xy[2 * v], xy[2 * v + 1], signs[v], reinterpret_cast<float*>(normals.At(v)));
    }
    if (m_Tangents.m_NumItems != 0)
    {
        xy.resize(m_Tangents.m_NumItems);
        signs.resize(m_TangentSigns.m_NumItems);
        m_Tangents.UnpackFloats(xy.data(), 2, 2 * sizeof(float));
        m_TangentSigns.UnpackInts(signs.data());
        VertexChannelIterator tangents = vertexData.GetChannelIterator(VertexChannel::Tangent);
        for (uint32_t v = 0; v < n; ++v)
        {
            float* tangent = reinterpret_cast<float*>(tangents.At(v));
            // Signs come in pairs per vertex, z first and then w, as SplitDirections pushed them.
            RebuildDirection(xy[2 * v], xy[2 * v + 1], signs[2 * v], tangent);
            tangent[3] = signs[2 * v + 1] != 0 ? 1.0f : -1.0f;
        }
    }
    if (m_FloatColors.m_NumItems != 0)
    {
        VertexChannelIterator colors = vertexData.GetChannelIterator(VertexChannel::Color);
        if (floatColors)
            m_FloatColors.UnpackFloats(reinterpret_cast<float*>(colors.pointer), 4, static_cast<int>(colors.stride), 0,
                                       static_cast<int>(n));
        else
        {
            std::vector<float> values(static_cast<size_t>(n) * 4);
            m_FloatColors.UnpackFloats(values.data(), 4, 4 * sizeof(float), 0, static_cast<int>(n));
            for (uint32_t v = 0; v < n; ++v)
            {
                uint8_t* color = colors.At(v);
                for (int c = 0; c < 4; ++c)
                {
                    const float value = values[4 * v + c];
                    // Rounds to the nearest byte, so 0.5 becomes 128. The negated comparison sends
                    // NaN to 0 along with the negatives, before the cast, which is undefined for
                    // values a byte cannot hold.
                    color[c] = !(value > 0.0f) ? 0 : value > 1.0f ? 255 : static_cast<uint8_t>(value * 255.0f + 0.5f);
                }
            }
        }
    }
    if (m_Weights.m_NumItems != 0)
    {
        std::vector<BoneInfluence>& skin = mesh.UnshareMeshData().m_Skin;
        // DecompressSkin sets only the slots the stream covers, so the entries must start at zero.
        skin.assign(n, BoneInfluence());
        DecompressSkin(m_Weights, m_BoneIndices, skin);
    }
    return true;
}
