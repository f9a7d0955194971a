/*
 * Stores a billboard's shape and material, hashes its data and turns the shape into meshes.
 * Transfer handles the fields in order; when a resource image is armed on a SequentialReader, the
 * four arrays come through ReadArraysFromResourceImage instead of inline. The mesh builders work
 * from m_Data: MakeRenderMesh passes the 2D vertices on as texture coordinates, while
 * MakePreviewMesh scales them by the billboard's sizes and adds back faces.
 */
#include "Runtime/Meshes/Billboards/BillboardAsset.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include <type_traits>

#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/StoredArray.h"
#include "Runtime/Shaders/Material.h"

namespace
{
Object* BillboardAssetFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<BillboardAsset>(label);
}

}

BillboardAsset::BillboardAsset(MemLabelIdentifier label) : NamedObject(label) {}

BillboardAsset::~BillboardAsset() {}

template<class TransferFunction>
void BillboardAsset::Transfer(TransferFunction& transfer)
{
    // In resource-image mode the name and sizes stay in the stream and each
    // of the four arrays is a count and an offset into the image.
    ResourceImage* image = nullptr;
    // The compile-time test keeps the reader's cache out of the instantiations for other transfer
    // types, for which image stays null.
    if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
    {
        image = transfer.GetCache().resourceImage;
        // Disarmed here so that the name and the sizes are read from the stream; the image is
        // armed again for each array.
        transfer.GetCache().SetResourceImage(nullptr);
    }
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Data.width, "width");
    transfer.Transfer(m_Data.bottom, "bottom");
    transfer.Transfer(m_Data.height, "height");
    if (image == nullptr)
    {
        // rotated pads inside the vector and again after it.
        StoredArray<std::vector<Vector4f> > texCoords = {m_Data.imageTexCoords, kMetaFlagVectorValue, false};
        StoredArray<std::vector<uint8_t> > rotated = {m_Data.rotated, kNoTransferMetaFlags, true};
        StoredArray<std::vector<Vector2f> > vertices = {m_Data.vertices, kMetaFlagVectorValue, false};
        transfer.Transfer(texCoords, "imageTexCoords");
        transfer.Transfer(rotated, "rotated", kMetaFlagAlignBytes);
        transfer.Transfer(vertices, "vertices", kMetaFlagAlignBytes);
        transfer.Transfer(m_Data.indices, "indices", kMetaFlagAlignBytes);
    }
    else if constexpr (std::is_same<TransferFunction, SequentialReader>::value)
        ReadArraysFromResourceImage(transfer, image);
    transfer.Transfer(m_Material, "material");
}

// Each call takes the next count and offset from the stream, so the arrays must keep the order
// Transfer uses for inline data.
void BillboardAsset::ReadArraysFromResourceImage(SequentialReader& transfer, ResourceImage* image)
{
    // The reader disarms after each array.
    BlockReader& cache = transfer.GetCache();
    cache.SetResourceImage(image);
    transfer.TransferArrayFromResourceImage<float>(m_Data.imageTexCoords);
    cache.SetResourceImage(image);
    transfer.TransferArrayFromResourceImage<uint8_t>(m_Data.rotated);
    cache.SetResourceImage(image);
    transfer.TransferArrayFromResourceImage<float>(m_Data.vertices);
    cache.SetResourceImage(image);
    transfer.TransferArrayFromResourceImage<uint16_t>(m_Data.indices);
}

IMPLEMENT_OBJECT_SERIALIZE(BillboardAsset)
INSTANTIATE_OBJECT_TRANSFER(BillboardAsset)

uint32_t BillboardAsset::ComputeMaterialHash() const
{
    // Hashes raw bytes, so 0.0f and -0.0f give different results. The material reference is not
    // part of the hash.
    uint32_t crc = CRC32Init();
    crc = CRC32Update(crc, &m_Data.width, 4);
    crc = CRC32Update(crc, &m_Data.height, 4);
    crc = CRC32Update(crc, &m_Data.bottom, 4);
    crc = CRC32Update(crc, m_Data.imageTexCoords.data(), m_Data.imageTexCoords.size() * sizeof(Vector4f));
    crc = CRC32Update(crc, m_Data.rotated.data(), m_Data.rotated.size());
    return CRC32Finish(crc);
}

// Covers the two arrays MakeRenderMesh builds from, so a change of width or height leaves this
// value as it was.
uint32_t BillboardAsset::ComputeMeshHash() const
{
    uint32_t crc = CRC32Init();
    crc = CRC32Update(crc, m_Data.vertices.data(), m_Data.vertices.size() * sizeof(Vector2f));
    crc = CRC32Update(crc, m_Data.indices.data(), m_Data.indices.size() * sizeof(uint16_t));
    return CRC32Finish(crc);
}

// Positions and colours are zeros, one per vertex; the billboard's 2D points travel in UV channel
// 0.
void BillboardAsset::MakeRenderMesh(Mesh& mesh) const
{
    const uint32_t n = static_cast<uint32_t>(m_Data.vertices.size());
    const std::vector<Vector3f> positions(n, Vector3f(0, 0, 0));
    const std::vector<ColorRGBA32> colours(n, ColorRGBA32(0, 0, 0, 0));
    mesh.SetVertices(positions.data(), n);
    mesh.SetColors32(colours.data(), n);
    mesh.SetUV(0, m_Data.vertices.data(), n);
    mesh.SetIndicesFromShorts(0, m_Data.indices.data(), static_cast<uint32_t>(m_Data.indices.size()),
                              kMeshTopologyTriangles);
}

void BillboardAsset::MakePreviewMesh(Mesh& mesh) const
{
    const size_t n = m_Data.vertices.size();
    // Each point appears twice because a vertex holds one normal: 0 to n - 1 face +Z, n to 2n - 1
    // face -Z.
    std::vector<Vector3f> positions(2 * n), normals(2 * n);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& p = m_Data.vertices[i];
        // x is centred and y rises from bottom: width 4, height 10, bottom -1 and point (0.25,
        // 0.5) give (-1, 4, 0).
        positions[i] = positions[n + i] = Vector3f(m_Data.width * (p.x - 0.5f), m_Data.bottom + m_Data.height * p.y, 0.0f);
        normals[i] = Vector3f(0, 0, 1);
        normals[n + i] = Vector3f(0, 0, -1);
    }
    // The back faces use the back vertices, wound the other way.
    const size_t m = m_Data.indices.size() - m_Data.indices.size() % 3;
    // m leaves out a trailing incomplete triangle, so 8 indices give m = 6 and 12 output indices.
    std::vector<uint16_t> indices(2 * m);
    for (size_t t = 0; t < m; t += 3)
        for (int k = 0; k < 3; ++k)
        {
            indices[t + k] = m_Data.indices[t + k];
            // With n = 4 the front triangle 0, 1, 2 gets the back triangle 6, 5, 4.
            indices[m + t + k] = static_cast<uint16_t>(m_Data.indices[t + 2 - k] + n);
        }
    mesh.SetVertices(positions.data(), static_cast<uint32_t>(2 * n));
    mesh.SetNormals(normals.data(), static_cast<uint32_t>(2 * n));
    mesh.SetIndicesFromShorts(0, indices.data(), static_cast<uint32_t>(indices.size()), kMeshTopologyTriangles);
}

void RegisterClass_BillboardAsset()
{
    // NamedObject needs a record first, because the class below is registered with it as base.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_BillboardAsset, ClassID_NamedObject, "BillboardAsset", sizeof(BillboardAsset),
                          &BillboardAssetFactory, false, false);
}
