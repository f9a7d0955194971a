/*
 * Loads and saves a billboard's sizes, arrays and material, hashes its data and registers the
 * class. Transfer fills or writes m_Data, from which two separate checksums are computed: one over
 * the sizes, texture coordinates and rotated values, the other over vertices and indices.
 * Registration supplies the factory that creates the objects.
 */
#include "Runtime/Meshes/BillboardAsset.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/Serialization/TransferFunctions.h"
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
    NamedObject::Transfer(transfer);
    // In a sequential stream the order of these calls is the layout, so bottom must stay between
    // width and height.
    transfer.Transfer(m_Data.width, "width");
    transfer.Transfer(m_Data.bottom, "bottom");
    transfer.Transfer(m_Data.height, "height");
    transfer.Transfer(m_Data.imageTexCoords, "imageTexCoords");
    transfer.Transfer(m_Data.rotated, "rotated", kMetaFlagAlignBytes);
    transfer.Transfer(m_Data.vertices, "vertices", kMetaFlagAlignBytes);
    transfer.Transfer(m_Data.indices, "indices", kMetaFlagAlignBytes);
    transfer.Transfer(m_Material, "material");
}

IMPLEMENT_OBJECT_SERIALIZE(BillboardAsset)
INSTANTIATE_OBJECT_TRANSFER(BillboardAsset)

uint32_t BillboardAsset::ComputeMaterialHash() const
{
    // Raw bytes are hashed in the order width, height, bottom, which differs from Transfer;
    // reordering changes the result for the same asset.
    uint32_t crc = CRC32Init();
    crc = CRC32Update(crc, &m_Data.width, 4);
    crc = CRC32Update(crc, &m_Data.height, 4);
    crc = CRC32Update(crc, &m_Data.bottom, 4);
    crc = CRC32Update(crc, m_Data.imageTexCoords.data(), m_Data.imageTexCoords.size() * sizeof(Vector4f));
    crc = CRC32Update(crc, m_Data.rotated.data(), m_Data.rotated.size());
    return CRC32Finish(crc);
}

uint32_t BillboardAsset::ComputeMeshHash() const
{
    uint32_t crc = CRC32Init();
    crc = CRC32Update(crc, m_Data.vertices.data(), m_Data.vertices.size() * sizeof(Vector2f));
    crc = CRC32Update(crc, m_Data.indices.data(), m_Data.indices.size() * sizeof(uint16_t));
    return CRC32Finish(crc);
}

void RegisterClass_BillboardAsset()
{
    // The base is registered first if it has no record yet, since the class below names it as
    // parent.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_BillboardAsset, ClassID_NamedObject, "BillboardAsset", sizeof(BillboardAsset),
                          &BillboardAssetFactory, false, false);
}
